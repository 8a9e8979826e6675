/*
 * Derives a resolution of fixed width from the camera's aspect, or the display's without a camera.
 */
#include "startup/SetResolution.h"

#include <cmath>

#include "platform/Game.h"

int SetResolution::HeightFor(float aspect) {
    // Negated so that NaN lands here too, along with zero and negatives.
    if (!(aspect > 0)) {
        return kWidth;
    }
    // Aspect 0.5625 gives 720 / 0.5625 = 1280.
    return static_cast<int>(std::floor(static_cast<double>(kWidth) / static_cast<double>(aspect)));
}

void SetResolution::Start() {
    Game& game = GetGame();
    game.display.targetFrameRate = kFrameRateCap;
    float aspect = game.display.Aspect();
    if (Entity* cam = game.MainCamera()) {
        aspect = cam->camera->aspect;
    } else {
        game.log.Info("SetResolution: no main camera; using the screen's aspect");
    }
    game.display.SetResolution(kWidth, HeightFor(aspect), true);
}
