#pragma once
// The Tapsell adapter on the ad entity: turns the dispatcher's request into the SDK's
// initialise, request and show, and the SDK's answers into a failure (AdAdmin.ShowNextAgency)
// or an earned reward (AdAdmin.SetResult). The SDK's handlers run on its own thread; each is
// handed to the main thread before anything is reported.

#include <string>

#include "platform/Behaviour.h"

class AdAdmin;

class TapsellHandler : public Behaviour {
public:
    static std::string _responseId;  // the most recently loaded video, shared by all adapters
    std::string Unit_Code;

    TapsellHandler();
    const char* TypeName() const override { return "TapsellHandler"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    void SetUnitCode();
    void Request();
    void Show();
    void InitialTapsell();

private:
    AdAdmin* Admin() const;
    // Called on the SDK's thread: hands work to the main thread, where it runs if this adapter
    // still exists and the request is its latest. Touches nothing of the adapter itself.
    static void OnMain(Game* game, EntityId self, int serial, std::function<void(TapsellHandler&)> work);
    void Report(int serial, bool earned);

    std::string Heart;
    std::string Shirt;
    std::string shortt;
    int serial = 0;  // this adapter's latest request
    int ticket = 0;  // the dispatcher's request it serves
};
