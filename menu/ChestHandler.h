#pragma once
// The tap area of one chest on the map: the first tap after the chest is reached pays its coins
// once, swaps the open look with coins for the empty one and may ask for a rating.

#include <string>

#include "platform/Behaviour.h"

class ChestHandler : public Behaviour {
public:
    std::string chest;  // "chest1" .. "chest4"
    EntityRef CoinCollectEffect;
    EntityRef ChestCoin;
    EntityRef ChestEmpty;
    EntityRef CanvasMenu;
    bool done = false;

    ChestHandler();
    const char* TypeName() const override { return "ChestHandler"; }
    void Fields(FieldVisitor& v) override;
    void Update() override;

    void OnTap();
    void OpenRate();
};
