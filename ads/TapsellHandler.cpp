/*
 * Carries one rewarded-video request through the Tapsell SDK. SetUnitCode picks the zone from the
 * dispatcher's type, Request asks for a video, and its response stores the id and goes straight on
 * to Show. Every SDK answer to a request or a show passes through OnMain, and Report gives the
 * outcome to AdAdmin if the request is still current.
 */
#include "ads/TapsellHandler.h"

#include "ads/AdAdmin.h"
#include "platform/Game.h"

std::string TapsellHandler::_responseId;

TapsellHandler::TapsellHandler() {
    Method("SetUnitCode", [this] { SetUnitCode(); });
    Method("Request", [this] { Request(); });
    Method("Show", [this] { Show(); });
    Method("InitialTapsell", [this] { InitialTapsell(); });
}

void TapsellHandler::Fields(FieldVisitor& v) {
    v.Field("Heart", Heart);
    v.Field("Shirt", Shirt);
    v.Field("shortt", shortt);
    v.Field("_responseId", _responseId);
    v.Field("Unit_Code", Unit_Code);
}

void TapsellHandler::Awake() {
    const AdIds& ids = GetGame().ads.ids;
    Heart = ids.tapsellHeartZone;
    Shirt = ids.tapsellKitZone;
    // Both kit rewards draw on the same zone, so types 1 and 2 request the same unit.
    shortt = Shirt;
}

void TapsellHandler::Start() { Invoke("InitialTapsell", 2); }

AdAdmin* TapsellHandler::Admin() const { return GetEntity().Get<AdAdmin>(); }

void TapsellHandler::OnMain(Game* game, EntityId self, int forSerial, std::function<void(TapsellHandler&)> work) {
    game->mainThread.Post([game, self, forSerial, work] {
        Entity* e = game->world.Get(self);
        TapsellHandler* t = e ? e->Get<TapsellHandler>() : nullptr;
        if (!t || t->serial != forSerial) return;  // gone, or an earlier request's event
        work(*t);
    });
}

void TapsellHandler::Report(int forSerial, bool earned) {
    AdAdmin* admin = Admin();
    if (!admin || forSerial != serial || !admin->Serving(ticket, "Tapsell")) return;
    if (earned) admin->SetResult();
    else admin->ShowNextAgency();
}

void TapsellHandler::InitialTapsell() {
    Game* game = &GetGame();
    // both handlers only log, and the log belongs to the main thread
    game->ads.tapsell.Initialize(
        game->ads.ids.tapsellAppKey,
        [game](const std::string& network) { game->mainThread.Post([game, network] { game->log.Info(network + " Initialized Successfully."); }); },
        [game](const std::string& error) { game->mainThread.Post([game, error] { game->log.Info(error); }); });
}

void TapsellHandler::SetUnitCode() {
    // A request may come before the delayed call that Start schedules, so the SDK is initialised
    // here ahead of the request.
    InitialTapsell();
    AdAdmin* admin = Admin();
    // Without a dispatcher the type is -1, which matches no case and leaves Unit_Code as it was.
    int t = admin ? admin->type : -1;
    if (t == 0) Unit_Code = Heart;
    else if (t == 1) Unit_Code = Shirt;
    else if (t == 2) Unit_Code = shortt;
    Request();
}

void TapsellHandler::Request() {
    // The new number makes queued events of the previous request fail the test in OnMain. The
    // callbacks carry their own copy, s, because serial may have moved on by the time they run.
    int s = ++serial;
    AdAdmin* admin = Admin();
    ticket = admin ? admin->Ticket() : 0;
    Game* game = &GetGame();
    EntityId self = GetEntity().Id();
    game->ads.tapsell.RequestAd(
        Unit_Code,
        [game, self, s](const std::string& responseId, const std::string&) {
            OnMain(game, self, s, [responseId](TapsellHandler& t) {
                t.GetGame().log.Info("on response " + responseId);
                // Stored before Show, which reads the id from this shared field, not from an
                // argument.
                _responseId = responseId;
                t.Show();
            });
        },
        [game, self, s](const std::string& message) {
            OnMain(game, self, s, [s, message](TapsellHandler& t) {
                t.GetGame().log.Info("Error " + message);
                t.Report(s, false);
            });
        });
}

void TapsellHandler::Show() {
    int s = serial;
    Game* game = &GetGame();
    EntityId self = GetEntity().Id();
    // each handler logs its event; the rewarded one pays, the error one falls back
    auto handler = [game, self, s](const char* what, bool report, bool earned) {
        return [game, self, s, what, report, earned](const std::string& text) {
            OnMain(game, self, s, [s, what, text, report, earned](TapsellHandler& t) {
                t.GetGame().log.Info(std::string(what) + text);
                if (report) t.Report(s, earned);
            });
        };
    };
    // Opening and closing only log. After a reward has been paid, SetResult has closed the
    // request, so an error that follows fails Serving and does not start another network.
    game->ads.tapsell.ShowAd(_responseId, handler("onOpenAd ", false, false), handler("onReward ", true, true),
                             handler("onCloseAd ", false, false), handler("onError ", true, false));
}
