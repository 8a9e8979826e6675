#include "play/Tournament.h"

#include "platform/Game.h"
#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

Tournament::Tournament() {
    Method("LoadPart", [this] { LoadPart(); });
    Method("DestroyActivePart", [this] { DestroyActivePart(); });
}

void Tournament::Fields(FieldVisitor& v) {
    v.Field("EasyParts", EasyParts);
    v.Field("MediumParts", MediumParts);
    v.Field("HardParts", HardParts);
    FieldRecords(v, "TourHandeler", TourHandeler);
    v.Field("ActivePart", ActivePart);
    v.Field("level", level);
}

void Tournament::Start() {
    level = GetGame().Prefs().GetInt(keys::TourGoal);
    LoadPart();
    GetGame().log.Info("Tournament level " + std::to_string(level));
}

const ::TourHandeler* Tournament::BandOf(int g) const {
    for (const ::TourHandeler& band : TourHandeler) {
        if (band.StartLevel <= g && g <= band.EndLevel) return &band;
    }
    return nullptr;
}

const std::vector<TemplateRef>* Tournament::PoolOf(int difficulti) const {
    switch (difficulti) {
        case 1: return &EasyParts;
        case 2: return &MediumParts;
        case 3: return &HardParts;
        default: return nullptr;
    }
}

void Tournament::LoadPart() {
    Game& game = GetGame();
    const ::TourHandeler* band = BandOf(level);
    const std::vector<TemplateRef>* pool = band ? PoolOf(band->difficulti) : nullptr;
    if (!pool || pool->empty()) {
        game.log.Info("Tournament: no part for " + std::to_string(level) + " goals");
        return;
    }
    const TemplateRef& pick = (*pool)[game.random.Range(0, static_cast<int>(pool->size()))];
    Entity* part = game.Spawn(pick);
    if (!part) return;
    part->name = pick.name;  // the run's log and state name the part drawn
    game.log.Info("Diff" + std::to_string(band->difficulti));
    ActivePart.id = part->Id();
    part->SetActive(true);
}

void Tournament::DestroyActivePart() {
    if (Entity* part = GetGame().world.Get(ActivePart)) GetGame().Destroy(*part);
}
