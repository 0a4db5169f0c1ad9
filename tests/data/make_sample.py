#!/usr/bin/env python3
"""Writes the small sample campaign under tests/data/sample/.

One scenario with one operation: scenario text, unit file, stage file,
terrain file and the two event scripts, in the game's binary layouts
(little-endian, 16-bit words, 256-byte Shift-JIS texts). Run it again after
changing it and commit the generated files:

    python3 tests/data/make_sample.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "sample")


def sjis(s):
    return s.encode("cp932")


def text(s):
    """A 256-byte text field: length byte, Shift-JIS bytes, zero padding."""
    b = sjis(s)
    assert len(b) <= 255, s
    return bytes([len(b)]) + b + bytes(255 - len(b))


def words(*ws):
    return struct.pack("<%dh" % len(ws), *ws)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


# ---- c1.dat: title, two description lines, the closing empty line ----
def scenario_file():
    lines = ["演習シナリオ", "辺境宙域での艦隊演習。", "敵旗艦と砲台を撃破せよ。", ""]
    return b"".join(sjis(l) + b"\r\n" for l in lines)


# ---- un1.dat: eight ship types, then twenty commanders per side ----
SHIP_TYPES = [
    # name, attack, defence, mobility, durability, turnRate
    ("戦艦", 40, 30, 4, 120, 10),
    ("巡洋艦", 32, 22, 6, 90, 14),
    ("駆逐艦", 24, 14, 8, 60, 20),
    ("空母", 28, 18, 5, 100, 12),
    ("打撃巡洋艦", 36, 20, 6, 80, 15),
    ("護衛艦", 20, 26, 7, 70, 18),
    ("要塞砲", 38, 30, 4, 110, 10),
    ("哨戒艦", 22, 10, 8, 60, 20),
]

OWN_NAMES = ["プレイヤー", "東条　進", "北村　剛", "南雲　誠", "西川　亮", "高橋　昇", "中村　隆",
             "小林　守", "加藤　勇", "吉田　健", "山田　正", "佐々木　翔", "山口　徹", "松本　浩",
             "井上　聡", "木村　学", "林　大輔", "清水　豊", "山崎　修", "森　和也"]
ENEMY_NAMES = ["ヴァルト", "ゼーレン", "クラウス", "ベルガー", "ハイネ", "ローデ", "シュタイン",
               "フォルク", "ランゲ", "ブラント", "ケラー", "ヴォルフ", "リヒター", "ハーン",
               "ツィマー", "ロート", "ベック", "フランク", "マイヤー", "シュルツ"]
NOT_AVAILABLE = {15, 18, 20}  # roster entries with status 0


def commander(index, name, leadership, attack, defence, mobility, status):
    # 21 words: reserved, attack, defence, mobility, three reserved, unitSlot,
    # fleetSlot, status, leadership, four gains, six reserved.
    w = [0, attack, defence, mobility, 0, 0, 0, -1, 0, status, leadership, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]
    return words(0) + text(name) + words(*w)  # portrait 0


def unit_file():
    out = b""
    for name, att, dfc, mob, dur, turn in SHIP_TYPES:
        out += text(name) + words(0, att, dfc, mob, dur, turn, 0, 0, 0, 0, 0)
    for side, names in ((0, OWN_NAMES), (1, ENEMY_NAMES)):
        for i, name in enumerate(names, start=1):
            leadership = 100 + (i * 37 + side * 53) % 151  # 100..250
            if side == 0 and i == 1:
                leadership = 120  # the player: caps the 150-ship flagship fleet
            status = 0 if i in NOT_AVAILABLE else 1
            out += commander(i, name, leadership, 4 + i % 5, 4 + (i * 3) % 5, 4 + i % 3, status)
    assert len(out) == 14224
    return out


# ---- d1_1.dat: victory conditions, music, ship types, twenty unit entries ----
def stage_file():
    win_by_flagship = (1, 0)
    win_by_all_fleets = (0, 1)
    win_by_time = (0, 0)
    time_limit = (0, 0)
    win_by_battery = ((0, 1, 0, 0, 0), (0, 0, 0, 0, 0))  # own wins by destroying enemy battery 2
    out = bytes(win_by_flagship) + bytes(win_by_all_fleets) + bytes(win_by_time)
    out += struct.pack("<2i", *time_limit)
    out += bytes(win_by_battery[0]) + bytes(win_by_battery[1])
    out += text("bgm1.mid") + text("演習宙域")
    out += words(1, 2)  # fleetShipType: own battleships, enemy cruisers
    out += words(7, 7)  # batteryShipType
    # slot -> (x, y, shipCount, heading, inUse, commander)
    own = {0: (600, 1000, 150, 270, 1, 1), 1: (600, 800, 80, 270, 1, 2), 5: (450, 1000, 10, 270, 1, 3)}
    enemy = {0: (1300, 1000, 100, 90, 1, 1), 1: (1300, 800, 60, 90, 1, 2), 2: (1300, 1200, 60, 90, 1, 3),
             5: (1450, 900, 8, 90, 1, 4), 6: (1450, 1100, 8, 90, 1, 5)}
    for units in (own, enemy):
        for slot in range(10):
            out += words(*units.get(slot, (0, 0, 0, 0, 0, 0)))
    assert len(out) == 784
    return out


# ---- m1_1.dat: terrain kinds 0..4, byte i*21+j for x cell i, y cell j ----
def terrain_file():
    cells = bytearray(441)

    def fill(i0, i1, j0, j1, kind):
        for i in range(i0, i1 + 1):
            for j in range(j0, j1 + 1):
                cells[i * 21 + j] = kind

    fill(9, 10, 3, 5, 1)
    fill(9, 11, 14, 16, 2)
    fill(2, 3, 2, 3, 3)
    fill(16, 17, 17, 18, 4)
    fill(20, 20, 0, 20, 4)  # the edge column beyond the field
    return bytes(cells)


# ---- e1_1_1.dat / e1_1_2.dat: briefing and epilogue ----
def script(records):
    return b"".join(text(r) for r in records)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("c1.dat", scenario_file())
    write("un1.dat", unit_file())
    write("d1_1.dat", stage_file())
    write("m1_1.dat", terrain_file())
    write("e1_1_1.dat", script(["&04", "&03bgm0.mid", "&02作戦１　辺境宙域の演習を開始する。", "&01",
                                "&14", "&01", "&99"]))
    write("e1_1_2.dat", script(["&04", "&02演習は成功した。", "&01", "&06", "&99"]))


if __name__ == "__main__":
    main()
