#pragma once
// The backend client: every request to the backend leaves from here and every answer comes
// back to one handler per operation, on the main thread inside a frame tick. Lives on a
// resident entity with its companions userInfo and leaderboards; one per app run.

#include <memory>
#include <string>

#include "net/Wire.h"
#include "platform/Behaviour.h"
#include "platform/Http.h"
#include "platform/Time.h"

class NetHandler : public Behaviour {
public:
    static NetHandler* instace;

    wire::json response;
    wire::json response1;
    std::string ServerAddress;  // "https://.../" (plain http only on this machine's loopback)
    HttpHeaders header;         // never printed: it carries the token
    std::shared_ptr<HttpClient> client;
    DateTime ReqTime;
    DateTime ResTime;

    NetHandler();
    const char* TypeName() const override { return "NetHandler"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SetHttpeClient();
    void launch();
    void RegisterGuest();
    void GetUserInfo();
    void GetSeverTime();
    void settingInfo();
    void victory(int Goal, double Record);
    void victoryCup(int Goal, double Record);
    void Bestuserweekly();
    void BestCupuserweekly();
    void TourPriz();
    void CupPriz();
    void SendphoneNumber(const std::string& phoneNumber);
    void SendverificationNumber(const std::string& Code);
    void SetRegisterGmail(const std::string& authCode);
    void SetUserDisplayName(const std::string& DisplayName);
    void SetCurrency(int level, int gold);
    void OpenErrorconnection();
    void ReloadAccountPanel();
    void ChangeScaneDelay();

    // The base address is accepted when it is https, or plain http on the loopback.
    static bool AcceptableAddress(const std::string& address);

private:
    using Handler = void (NetHandler::*)(const HttpAnswer&);
    void Get(const std::string& path, HttpHandler h);
    void Post(const std::string& path, const std::string& body, bool json, HttpHandler h);
    HttpHandler Bind(const char* what, Handler h);
    int getBundelInt();
    bool Reachable();

    void OnLaunch(const HttpAnswer& a);
    void OnRegister(const HttpAnswer& a);
    void OnUserInfo(const HttpAnswer& a);
    void OnTime(const HttpAnswer& a);
    void OnSettings(const HttpAnswer& a);
    void OnPlain(const HttpAnswer& a);
    void OnScore(const HttpAnswer& a);
    void SendScore(const char* path, int Goal, double Record);
    void OnBoard(const HttpAnswer& a);
    void OnCupBoard(const HttpAnswer& a);
    void OnTourPrize(const HttpAnswer& a);
    void OnCupPrize(const HttpAnswer& a);
    void OnVerify(const HttpAnswer& a);
    void OnSignIn(const HttpAnswer& a);
    void ReadBoard(const HttpAnswer& a, bool cup);
    void ReadPrize(const HttpAnswer& a, bool cup);
    void PayPrize(bool cup, int rank);

    std::shared_ptr<int> alive = std::make_shared<int>(0);  // answers after the end are dropped
    bool settingsArrived = false;
    int heldTourPrize = -1;  // a prize that came before the reward tables
    int heldCupPrize = -1;
    // A board asked for while a run is on its way is read once the run is stored, so the board
    // shown after a run has it.
    int scoresInFlight = 0;
    bool boardAfterScores = false;
    bool cupBoardAfterScores = false;
};
