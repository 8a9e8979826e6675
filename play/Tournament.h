#pragma once
// The part loader of a Tournament or Cup run: at every load of the scene it draws one part
// from the pool of the band that holds the run's goal count.

#include <vector>

#include "platform/Behaviour.h"
#include "play/TourHandeler.h"

class Tournament : public Behaviour {
public:
    std::vector<TemplateRef> EasyParts;
    std::vector<TemplateRef> MediumParts;
    std::vector<TemplateRef> HardParts;
    std::vector<::TourHandeler> TourHandeler;
    EntityRef ActivePart;
    int level = 0;

    Tournament();
    const char* TypeName() const override { return "Tournament"; }
    void Fields(FieldVisitor& v) override;
    void Start() override;

    void LoadPart();
    void DestroyActivePart();

    // The band that holds goal count g (the first listed that does), or null.
    const ::TourHandeler* BandOf(int g) const;
    const std::vector<TemplateRef>* PoolOf(int difficulti) const;
};
