#include "flow/Camera.h"

namespace qel {

SceneEffect setScene(Camera& c, int n) {
    SceneEffect e;
    switch (n) {
        case 0:
            c.distance = c.targetDistance = 80.0;
            c.speed = 0.0;
            c.viewMode = 255;
            e.showTitleScreen = true;
            e.startTimer = true;
            break;
        case 1:
            c.speed = 8.0;
            c.targetDistance = 80.0;
            c.viewMode = 1;
            e.startTimer = true;  // a moving camera always arrives
            break;
        case 2:
            c.speed = 7.0;
            c.targetDistance = 50.0;
            e.startTimer = true;  // a moving camera always arrives
            break;
        case 3:
            c.speed = -8.0;
            c.targetDistance = 160.0;
            c.viewMode = 1;
            e.startTimer = true;  // a moving camera always arrives
            break;
        case 4:
            c.viewMode = 0;
            break;
        case 5:
            c.viewMode = 1;
            break;
        case 254:
            c.distance = c.targetDistance = 160.0;
            c.speed = 0.0;
            c.viewMode = 255;
            e.showTitleScreen = true;
            e.startTimer = true;
            break;
        default:
            c.tilt = c.turn = c.roll = 0.0;
            c.distance = c.targetDistance = 160.0;
            c.speed = 20.0;
            c.viewMode = 0;
            e.startTimer = true;
            break;
    }
    return e;
}

}  // namespace qel
