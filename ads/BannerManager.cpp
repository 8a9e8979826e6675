/*
 * Creates, shows and hides one banner ad. Awake takes the placement, Start schedules reqbanner,
 * and the loaded event returns to the main thread to show the banner again.
 */
#include "ads/BannerManager.h"

#include "platform/Game.h"

BannerManager::BannerManager() {
    Method("reqbanner", [this] { reqbanner(); });
    Method("ShowBanner", [this] { ShowBanner(); });
    Method("HideBanner", [this] { HideBanner(); });
}

void BannerManager::Fields(FieldVisitor& v) {
    v.Field("Unit_Code", Unit_Code);
    v.Field("banner", banner);
}

void BannerManager::Awake() { banner = GetGame().ads.ids.adiveryBannerPlacement; }

void BannerManager::Start() { Invoke("reqbanner", 2); }

void BannerManager::OnDestroy() { bannerAd.reset(); }  // off the screen with its entity

void BannerManager::reqbanner() {
    Game* game = &GetGame();
    bannerAd = game->ads.adivery.CreateBanner(banner, AdiverySdk::BannerSize::Banner, AdiverySdk::BannerPosition::Bottom);
    EntityId self = GetEntity().Id();
    // Used for comparison and not dereferenced in the handler: after another reqbanner the old
    // banner's event no longer matches bannerAd and is dropped.
    AdiveryBanner* made = bannerAd.get();
    bannerAd->SubscribeLoaded([game, self, made] {
        game->mainThread.Post([game, self, made] {
            Entity* e = game->world.Get(self);
            BannerManager* b = e ? e->Get<BannerManager>() : nullptr;
            if (b && b->bannerAd.get() == made) b->OnBannerAdLoaded();
        });
    });
    bannerAd->LoadAd();
    bannerAd->Show();
}

void BannerManager::OnBannerAdLoaded() { ShowBanner(); }

void BannerManager::ShowBanner() {
    // bannerAd is null until reqbanner has run, so earlier calls do nothing.
    if (bannerAd) bannerAd->Show();
}

void BannerManager::HideBanner() {
    if (bannerAd) bannerAd->Hide();
}
