#pragma once
// Fixes the rendering resolution from the main camera's aspect and caps the frame rate.

#include "platform/Behaviour.h"

class SetResolution : public Behaviour {
public:
    static constexpr int kFrameRateCap = 300;
    static constexpr int kWidth = 720;

    const char* TypeName() const override { return "SetResolution"; }
    void Start() override;

    // Height for the 720-pixel width: rounded down.
    static int HeightFor(float aspect);
};
