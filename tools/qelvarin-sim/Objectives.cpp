/*
 * Finds the own side's battery victory conditions whose enemy battery is in use at the start, and
 * renders that list either as a JSON array or as one standard-error note naming every target.
 */
#include "Objectives.h"

namespace qel::sim {

std::vector<UnpursuedObjective> unpursuedObjectives(const GameState& g) {
    std::vector<UnpursuedObjective> list;
    for (int b = 1; b <= kBatteries; ++b) {
        // Only the own side's flags, index 0, are read; battery b is looked up as enemy unit
        // kFleetSlots + b - 1, the b-th unit after the fleet slots.
        if (g.winByBattery[0][static_cast<size_t>(b - 1)] != 1) continue;
        if (g.unit(1, kFleetSlots + b - 1).inUse() != 1) continue;
        list.push_back({"battery", "enemy.units.battery" + std::to_string(b)});
    }
    return list;
}

tools::Json unpursuedJson(const std::vector<UnpursuedObjective>& list) {
    tools::Json a = tools::Json::array();
    for (const auto& o : list) a.push_back(tools::Json{{"condition", o.condition}, {"target", o.target}});
    return a;
}

std::string unpursuedNote(const std::vector<UnpursuedObjective>& list, const std::string& where) {
    if (list.empty()) return {};
    std::string targets;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Two targets read "enemy.units.battery1 or enemy.units.battery3"; `where` is put directly
        // before "the own side", so the caller supplies its own spacing.
        if (i > 0) targets += " or ";
        targets += list[i].target;
    }
    return "note: " + where + "the own side can win by destroying " + targets +
           ", which the computer-commanded own fleets do not aim at (they engage the nearest enemy unit); "
           "the win rate is of a battle fought without that aim. To balance the operation as a player "
           "fights it, attack the battery with --orders (see the authoring guide, section 7)";
}

}  // namespace qel::sim
