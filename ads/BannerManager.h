#pragma once
// The Adivery banner at the bottom of the screen, requested 2 seconds after its entity starts
// and kept for the entity's life. Its loaded event comes on the SDK's thread and is handed to
// the main thread before the banner is shown.

#include <memory>
#include <string>

#include "platform/AdiverySdk.h"
#include "platform/Behaviour.h"

class BannerManager : public Behaviour {
public:
    std::string Unit_Code;
    std::unique_ptr<AdiveryBanner> bannerAd;

    BannerManager();
    const char* TypeName() const override { return "BannerManager"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void reqbanner();
    void ShowBanner();
    void HideBanner();
    void OnBannerAdLoaded();

private:
    std::string banner;
};
