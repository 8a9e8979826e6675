// The kit panel: lock marks, trying on, winning a colour by a rewarded video (the colour tapped
// last is paid), exactly one worn colour per side, and the worn colours in the levels.

#include "MenuFixture.h"
#include "menu/ClothKitHandler.h"
#include "play/SceneHandler.h"

namespace {

// The resident ad entity's stand-in: records the videos asked for.
class FakeAds : public Behaviour {
public:
    // Holds the type of each video asked for, in order, so a test can compare the whole list: two
    // shirt taps give {1, 1}, one shorts tap gives {2}.
    std::vector<int> asked;
    // Registers the int method by name, so the panel's request lands here. Nothing is played and
    // no reward comes back, so a test has to call the kit's reward method itself.
    FakeAds() { MethodInt("ShowAdBtn", [this](int type) { asked.push_back(type); }); }
    const char* TypeName() const override { return "FakeAds"; }
};

}  // namespace

class KitTest : public MenuTest {
protected:
    // The ad entity is set up before the panel is switched on, so it is there for the first tap.
    // The panel starts inactive in this flow, and switching it on dresses the player and draws the
    // marks.
    void Open() {
        OpenMenu(3);
        Entity* ads = G().world.Create("DontDestroy");
        ads->MarkResident();
        fakeAds = G().world.Add<FakeAds>(*ads);
        E("CanvasMenu/PanelClothKit").SetActive(true);
    }
    ClothKitHandler& Kit() { return *E("CanvasMenu/PanelClothKit").Get<ClothKitHandler>(); }
    // The row follows from the side: "Shirt" and 3 give ShirtRow/Shirt3/Lock, while a side other
    // than "Shirt" is looked up in ShortsRow.
    bool Locked(const char* side, int i) {
        std::string row = std::string(side) == "Shirt" ? "ShirtRow" : "ShortsRow";
        return Active("CanvasMenu/PanelClothKit/" + row + "/" + side + std::to_string(i) + "/Lock");
    }
    bool Badged(const char* side, int i) {
        std::string row = std::string(side) == "Shirt" ? "ShirtRow" : "ShortsRow";
        return Active("CanvasMenu/PanelClothKit/" + row + "/" + side + std::to_string(i) + "/Worn");
    }
    // The colours whose button carries the worn badge.
    std::vector<int> Badges(const char* side) {
        // Returning the whole list lets one comparison prove two things: {5} means that colour 5
        // has the badge and that no other colour has it.
        std::vector<int> out;
        for (int i = 0; i < static_cast<int>(Palette().size()); i++) {
            if (Badged(side, i)) out.push_back(i);
        }
        return out;
    }
    // Reads the colour from the content's material table, not from a player entity, so it works in
    // the menu and in a level alike. The name must exist there, because its index is used
    // directly.
    Color Material(const char* name) { return G().content.Materials()[G().content.MaterialIndex(name)].color; }
    const std::vector<Color>& Palette() { return UiHandler::instace->Colors; }

    FakeAds* fakeAds = nullptr;
};

TEST_F(KitTest, AFreshPlayerWearsTheFirstColours) {
    Open();
    // The tests below use fixed colour numbers up to 7 both as button names and as palette
    // indices, so the palette has to be long enough for them.
    ASSERT_GE(Palette().size(), 9u);
    EXPECT_FALSE(Locked("Shirt", 0));
    EXPECT_FALSE(Locked("Shorts", 0));
    // Starts at 1 because colour 0 is owned from the beginning on both sides.
    for (int i = 1; i < static_cast<int>(Palette().size()); i++) {
        EXPECT_TRUE(Locked("Shirt", i)) << i;
        EXPECT_TRUE(Locked("Shorts", i)) << i;
        EXPECT_EQ(E("CanvasMenu/PanelClothKit/ShirtRow/Shirt" + std::to_string(i)).widget->color, Palette()[i]);
    }
    EXPECT_EQ(Material("PlayerShirt"), Palette()[0]);
    EXPECT_EQ(Material("PlayerShorts"), Palette()[0]);
    EXPECT_EQ(Badges("Shirt"), std::vector<int>{0});
    EXPECT_EQ(Badges("Shorts"), std::vector<int>{0});
}

TEST_F(KitTest, TheVideoPaysForTheColourTappedLast) {
    Open();
    Run("click CanvasMenu/PanelClothKit/ShirtRow/Shirt3");
    Run("click CanvasMenu/PanelClothKit/ShirtRow/Shirt5");
    // Each tap on a locked colour asks for its own video, and both requests are of type 1; the
    // type names the side, not the colour.
    EXPECT_EQ(fakeAds->asked, (std::vector<int>{1, 1}));
    EXPECT_EQ(Prefs().GetInt(keys::ShirtKey(5)), 0);  // nothing until the video pays
    // Stands for the video's end. The call carries no colour, so the panel has to remember the
    // last tap itself.
    Kit().shirtVideoReward();
    EXPECT_EQ(Prefs().GetInt(keys::ShirtKey(5)), 2);
    EXPECT_EQ(Prefs().GetInt(keys::ShirtKey(3)), 0);
    // The stored values are 0 for a colour not won, 1 for owned and 2 for worn. Winning colour 5
    // therefore takes colour 0 from 2 down to 1: it stays owned.
    EXPECT_EQ(Prefs().GetInt(keys::ShirtKey(0)), 1);
    EXPECT_FALSE(Locked("Shirt", 5));
    EXPECT_FALSE(Locked("Shirt", 0));
    EXPECT_TRUE(Locked("Shirt", 3));
    EXPECT_EQ(Material("PlayerShirt"), Palette()[5]);
    EXPECT_EQ(Badges("Shirt"), std::vector<int>{5});
    // shorts are untouched by a shirt
    EXPECT_EQ(Prefs().GetInt(keys::ShortsKey(0)), 2);
    EXPECT_EQ(Prefs().GetInt(keys::ShortsKey(5)), 0);
    // Counts the stored values as well as the badges, since a second 2 in the profile would mean
    // two worn shirts whatever the panel shows.
    int worn = 0;
    for (int i = 0; i < static_cast<int>(Palette().size()); i++) worn += Prefs().GetInt(keys::ShirtKey(i)) == 2;
    EXPECT_EQ(worn, 1);
}

TEST_F(KitTest, TryingOnAnOwnedColourStoresNothing) {
    Open();
    Run("click CanvasMenu/PanelClothKit/ShirtRow/Shirt5");
    Kit().shirtVideoReward();
    Run("click CanvasMenu/PanelClothKit/ShirtRow/Shirt0");
    // A try-on changes the material only; the stored 2 and the badge both stay with colour 5.
    EXPECT_EQ(Material("PlayerShirt"), Palette()[0]);
    EXPECT_EQ(fakeAds->asked.size(), 1u);  // an owned colour needs no video
    EXPECT_EQ(Prefs().GetInt(keys::ShirtKey(5)), 2);
    EXPECT_EQ(Badges("Shirt"), std::vector<int>{5}) << "a try-on is not worn";
    // opening the panel again dresses the worn colour
    E("CanvasMenu/PanelClothKit").SetActive(false);
    E("CanvasMenu/PanelClothKit").SetActive(true);
    EXPECT_EQ(Material("PlayerShirt"), Palette()[5]);
}

TEST_F(KitTest, ShortsAreTheirOwn) {
    Open();
    Run("click CanvasMenu/PanelClothKit/ShortsRow/Shorts7");
    EXPECT_EQ(fakeAds->asked, (std::vector<int>{2}));
    Kit().ShortvideoReward();
    EXPECT_EQ(Prefs().GetInt(keys::ShortsKey(7)), 2);
    EXPECT_EQ(Prefs().GetInt(keys::ShortsKey(0)), 1);
    EXPECT_EQ(Material("PlayerShorts"), Palette()[7]);
    // The shirt keys must still be those of a fresh player: 2 for colour 0 and 0 for the others.
    for (int i = 0; i < static_cast<int>(Palette().size()); i++) {
        EXPECT_EQ(Prefs().GetInt(keys::ShirtKey(i)), i == 0 ? 2 : 0) << i;
    }
}

TEST_F(KitTest, TheWonColourIsWornInTheNextLevelAndAfterARestart) {
    Open();
    Run("click CanvasMenu/PanelClothKit/ShirtRow/Shirt6");
    Kit().shirtVideoReward();
    Menu().LoadGame(1);
    Run("frames 3");
    ASSERT_EQ(G().scenes.ActiveName(), "01");
    EXPECT_EQ(Material("PlayerShirt"), Palette()[6]);
    SceneHandler* level = G().world.Find("SceneHandler")->Get<SceneHandler>();
    // This field is an index into the palette, not a colour.
    EXPECT_EQ(level->PlayerShirtForUi, 6);
    // a new run of the app: the menu dresses the player before any level
    Boot();
    LoadMenu();
    EXPECT_EQ(Material("PlayerShirt"), Palette()[6]);
}
