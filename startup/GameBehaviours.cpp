/*
 * Fills the caller's BehaviourTypes table with the game's concrete behaviour classes, from
 * start-up and play through menus, opponents and network to ads and device checks. Each class is
 * named as a template argument of Add, which is why its header is included above the function. No
 * state is kept here: everything goes into the table passed in, so a second Game has to be
 * registered again. The desktop test fixture shows the order of calls: construct the Game,
 * register on its types, then Boot.
 */
#include "startup/GameBehaviours.h"

#include "ads/AdAdmin.h"
#include "ads/AdiveryHandler.h"
#include "ads/BannerManager.h"
#include "ads/TapsellHandler.h"
#include "device/CheckConnection.h"
#include "device/ConnectionError.h"
#include "device/RateSystem.h"
#include "menu/AbilityHandler.h"
#include "menu/ChestHandler.h"
#include "menu/ClothKitHandler.h"
#include "menu/MainMenuHandler.h"
#include "menu/MenuAbilityManager.h"
#include "menu/MenuBallManager.h"
#include "menu/MenuBtnHandler.h"
#include "net/Account.h"
#include "net/LeaderBoard.h"
#include "net/LeaderboardBtn.h"
#include "net/LoginDeepLink.h"
#include "net/Monitor.h"
#include "net/NetHandler.h"
#include "net/ZorovoCup.h"
#include "net/leaderboards.h"
#include "net/userInfo.h"
#include "opponents/AIHandler.h"
#include "opponents/AiAgent.h"
#include "opponents/AiGkHandler.h"
#include "opponents/FigureMotion.h"
#include "play/PlayerFigure.h"
#include "opponents/GkCenterHandler.h"
#include "opponents/ObsAvatarHandler.h"
#include "opponents/ObsHandler.h"
#include "opponents/ObstacleManager.h"
#include "opponents/TargetMove.h"
#include "play/ArrowHandler.h"
#include "play/BallMainManager.h"
#include "play/CameraHandler.h"
#include "play/GameManager.h"
#include "play/LookAtHandler.h"
#include "play/SceneHandler.h"
#include "play/SfxHandler.h"
#include "play/UiDialogueManager.h"
#include "play/Tournament.h"
#include "play/VictoryAnimHandler.h"
#include "play/VictoryHandler.h"
#include "startup/InitialLoading.h"
#include "startup/LoadingHandler.h"
#include "startup/SetResolution.h"
#include "ui/TimeManager.h"
#include "ui/UiHandler.h"

// A new behaviour needs two edits here, its include and its Add line. The compiler reports a
// missing include, but nothing at build time reports a missing Add, because the class still
// compiles without being in the table.
void RegisterGameBehaviours(BehaviourTypes& types) {
    types.Add<InitialLoading>();
    types.Add<SetResolution>();
    types.Add<LoadingHandler>();
    types.Add<BallMainManager>();
    types.Add<GameManager>();
    types.Add<ArrowHandler>();
    types.Add<CameraHandler>();
    types.Add<LookAtHandler>();
    types.Add<SceneHandler>();
    types.Add<VictoryHandler>();
    types.Add<VictoryAnimHandler>();
    types.Add<SfxHandler>();
    types.Add<Tournament>();
    types.Add<UiDialogueManager>();
    types.Add<UiHandler>();
    types.Add<TimeManager>();
    types.Add<MainMenuHandler>();
    types.Add<MenuBtnHandler>();
    types.Add<ChestHandler>();
    types.Add<AbilityHandler>();
    types.Add<MenuAbilityManager>();
    types.Add<MenuBallManager>();
    types.Add<ClothKitHandler>();
    types.Add<AiGkHandler>();
    types.Add<GkCenterHandler>();
    types.Add<AIHandler>();
    types.Add<AiAgent>();
    types.Add<ObstacleManager>();
    types.Add<TargetMove>();
    types.Add<ObsHandler>();
    types.Add<ObsAvatarHandler>();
    types.Add<FigureMotion>();
    types.Add<PlayerFigure>();
    types.Add<NetHandler>();
    types.Add<userInfo>();
    // leaderboards, LeaderBoard and LeaderboardBtn are three separate classes with their own
    // headers, so none of these similar lines is a duplicate to be removed.
    types.Add<leaderboards>();
    types.Add<LoginDeepLink>();
    types.Add<LeaderBoard>();
    types.Add<LeaderboardBtn>();
    types.Add<Monitor>();
    types.Add<ZorovoCup>();
    types.Add<Account>();
    types.Add<AdAdmin>();
    types.Add<TapsellHandler>();
    types.Add<AdiveryHandler>();
    types.Add<BannerManager>();
    types.Add<RateSystem>();
    types.Add<CheckConnection>();
    types.Add<ConnectionError>();
}
