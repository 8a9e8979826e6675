#pragma once
// The answer to the rating prompt: 4 or 5 stars open the store's comment page for the game,
// fewer close the prompt; either way the prompt is never offered again.

#include "platform/Behaviour.h"

class RateSystem : public Behaviour {
public:
    static constexpr const char* kStorePage = "myket://comment?id=com.Varnoke.zentrovale";

    RateSystem();
    const char* TypeName() const override { return "RateSystem"; }

    void RateBtn(int Value);
    void intent();
};
