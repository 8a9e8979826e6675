"""The UI shell's panels and counters for the menu, level and Tournament scenes.

make_levels.py and make_tournament.py place these into each scene's "CanvasMenu" and merge
the matching UiHandler field paths. Every panel is an opaque card over a dimmed backdrop that
takes the pointer, so nothing of the level shows through it or reaches play behind it.
"""

import make_levels  # its widget helpers; looked up at call time, the two modules import each other


def text(*args, **kw):
    return make_levels.text(*args, **kw)


def panel(*args, **kw):
    return make_levels.panel(*args, **kw)


def button(*args, **kw):
    return make_levels.button(*args, **kw)

CARD = (0.09, 0.14, 0.24, 1)
BACKDROP = (0, 0, 0, 0.88)
GOLD = (1, 0.82, 0.1, 1)
RED = (0.75, 0.15, 0.15, 1)
GREY = (0.35, 0.38, 0.45, 1)
C = "CanvasMenu/"
LEVEL_COUNTERS_Y = 1090  # above the ad banner strip along the bottom of a level


def card_panel(name, title, body, buttons, height=560, extra=()):
    """A full-screen backdrop with a card in the middle: title, body lines, buttons."""
    top = (1280 - height) // 2
    children = [text("Title", (20, 30, 560, 80), title, 52)]
    y = 120
    for line in body:
        children.append(text("Line%d" % (len(children)), (20, y, 560, 50), line, 28))
        y += 50
    children += list(extra)
    bx = 40
    width = (520 - 20 * (len(buttons) - 1)) // max(1, len(buttons))
    for name_, label, method, kw in buttons:
        children.append(button(name_, (bx, height - 140, width, 100), label, method, size=36, **kw))
        bx += width + 20
    card = panel("Card", (60, top, 600, height), CARD, children=children)
    return panel(name, stretch=True, color=BACKDROP, sprite="", active=False, children=[card])


def counters(y):
    """The coin and heart counter buttons, with the time to the next heart under the hearts."""
    coin = {"name": "BtnCoin",
            "widget": {"kind": "button", "rect": [530, y, 170, 70], "color": [0.1, 0.1, 0.1, 0.8], "sprite": "pill",
                       "onClick": {"target": "CanvasMenu", "method": "OpenPanel", "argEntity": C + "PanelShopCoin"}},
            "children": [{"name": "Icon", "widget": {"kind": "image", "rect": [10, 10, 50, 50], "sprite": "coin",
                                                     "color": list(GOLD)}},
                         text("coinTxt", (60, 0, 105, 70), "0", 36)]}
    heart = {"name": "BtnHeart",
             "widget": {"kind": "button", "rect": [20, y, 170, 70], "color": [1, 1, 1, 0.9], "sprite": "pill",
                        "onClick": {"target": "CanvasMenu", "method": "HeartBtn"}},
             "children": [{"name": "Icon", "animator": {"controller": "heart", "enabled": False},
                           "widget": {"kind": "image", "rect": [10, 10, 50, 50], "sprite": "heart",
                                      "color": [0.9, 0.1, 0.2, 1]}},
                          text("heartTxt", (60, 0, 105, 70), "", 36),
                          # under the counter at the top of the screen, above it at the bottom
                          text("Timer", (0, 72 if y < 640 else -40, 170, 36), "", 28, active=False)]}
    return [coin, heart]


def shops():
    heart_offers = [
        panel("PanelShopHeartVideo3", (40, 230, 520, 120), (0.15, 0.35, 0.2, 1), children=[
            text("Label", (20, 0, 300, 120), "Watch a video: +3", 32, align="left"),
            button("Watch", (330, 20, 170, 80), "Watch", "ShopHeartVideo", size=32, arg=3)]),
        panel("PanelShopHeartVideo1", (40, 230, 520, 120), (0.15, 0.35, 0.2, 1), active=False, children=[
            text("Label", (20, 0, 300, 120), "Watch a video: +1", 32, align="left"),
            button("Watch", (330, 20, 170, 80), "Watch", "ShopHeartVideo", size=32, arg=1)]),
        panel("CoinOffer", (40, 370, 520, 120), (0.35, 0.3, 0.1, 1), children=[
            text("Label", (20, 0, 300, 120), "Fill up: 200 coins", 32, align="left"),
            button("Buy", (330, 20, 170, 80), "Buy", "ShopHeartCoin", size=32, arg=20)]),
        text("heartShopTxt", (20, 110, 560, 60), "0", 48, color=(1, 0.35, 0.4, 1)),
    ]
    heart_shop = card_panel("PanelShopHeart", "Hearts", [], [("Close", "Close", "CloseHeartShop", {"color": GREY})],
                            height=660, extra=heart_offers)
    heart_full = card_panel("PanelHeartFull", "Hearts full", ["You have every heart you can hold.", "Go and play!"],
                            [("Close", "OK", "ClosePanel", {})],
                            extra=[text("heartShopFullTxt", (20, 240, 560, 80), "20", 64, color=(1, 0.35, 0.4, 1))])
    coin_shop = card_panel("PanelShopCoin", "Coins", [
        "Win a training level: +30 coins",
        "Win a match level: +50 coins",
        "Open the chests on the map",
        "Finish high on a weekly board",
    ], [("Close", "Close", "CloseCoinShop", {"color": GREY})], height=600)
    return [heart_shop, heart_full, coin_shop]


def shop_fields():
    return {
        "BtnCoin": C + "BtnCoin", "BtnHeart": C + "BtnHeart",
        "coinTxt": C + "BtnCoin/coinTxt", "heartTxt": C + "BtnHeart/heartTxt", "Timer": C + "BtnHeart/Timer",
        "PanelShopCoin": C + "PanelShopCoin", "PanelShopHeart": C + "PanelShopHeart",
        "PanelShopHeartVideo3": C + "PanelShopHeart/Card/PanelShopHeartVideo3",
        "PanelShopHeartVideo1": C + "PanelShopHeart/Card/PanelShopHeartVideo1",
        "heartShopTxt": C + "PanelShopHeart/Card/heartShopTxt",
        "PanelHeartFull": C + "PanelHeartFull", "heartShopFullTxt": C + "PanelHeartFull/Card/heartShopFullTxt",
        "HeartAdd": "HeartAdd",
    }


def anti_tap():
    return panel("AntiTapPanel", stretch=True, color=(0, 0, 0, 0), sprite="", active=False)


def pause_button(method):
    return {"name": "BtnPause",
            "widget": {"kind": "button", "rect": [20, 30, 90, 90], "color": [0.05, 0.08, 0.2, 0.85], "sprite": "circle",
                       "onClick": {"target": "CanvasMenu", "method": method}},
            "children": [text("Label", (0, 0, 90, 90), "II", 44)]}


def loading():
    return panel("PanelLoading", stretch=True, color=(0.02, 0.1, 0.04, 1), sprite="", active=False,
                 children=[text("Label", (0, 600, 720, 80), "Loading...", 48)])


def continue_panel():
    ring = {"name": "ContinueBtn", "widget": {"kind": "button", "rect": [175, 170, 250, 250], "sprite": "circle",
                                              "color": [0.1, 0.6, 0.25, 1], "fillRadial": True, "fillAmount": 1,
                                              "onClick": {"target": "CanvasMenu", "method": "ContinueBtnAction"}},
            "children": [text("Label", (0, 70, 250, 60), "Continue", 40), text("Price", (0, 130, 250, 50), "20 coins", 32)]}
    return card_panel("PanelContinue", "Missed!", ["Try this part again?"], [], height=520, extra=[ring])


# --- Level scenes -------------------------------------------------------------------------

def final_panels():
    comp = card_panel("PanelFinalLevelComp", "Full time!", [], [("Next", "Next", "BtnFinalPanel", {})], height=620, extra=[
        text("team1resultF", (120, 130, 140, 120), "0", 96),
        text("Dash", (260, 130, 80, 120), "-", 96),
        text("team2resultF", (340, 130, 140, 120), "0", 96),
        panel("RewardComp", (150, 300, 300, 90), GOLD, children=[
            text("Label", (0, 0, 300, 90), "+50 coins", 44, color=(0.1, 0.1, 0.1, 1))]),
    ])
    train = card_panel("PanelFinalLevelTrain", "Training complete!", [], [("Next", "Next", "BtnFinalPanel", {})],
                       height=620, extra=[
        text("trainResultF", (20, 130, 560, 120), "0", 96),
        panel("RewardTrain", (150, 300, 300, 90), GOLD, children=[
            text("Label", (0, 0, 300, 90), "+30 coins", 44, color=(0.1, 0.1, 0.1, 1))]),
    ])
    return [comp, train]


def connection_parts():
    """A play scene's connection banner (shown while the device is offline, by the checker
    beside it) and the waiting cover that a rewarded video's request keeps up."""
    banner = panel("NoInternetIngame", (110, 365, 500, 60), RED, sprite="pill", active=False,
                   children=[text("Label", (0, 0, 500, 60), "No internet connection", 32)])
    checker = {"name": "ConnectionCheck", "behaviours": [{"type": "CheckConnection"}]}
    return [banner, checker, {"template": "WaitingCover", "name": "UI_Loading"}]


def level_panels():
    """Placed after the level's HUD and captions so that they draw above them."""
    go_home = card_panel("PanelGoHome", "Leave the level?", ["Your progress in this level is lost."],
                         [("Stay", "Stay", "BtnGoHomeCancel", {"color": GREY}), ("Leave", "Leave", "BtnGoHome", {"color": RED})])
    return ([anti_tap(), pause_button("BtnPause"), continue_panel()] + final_panels() + shops() + [go_home, loading()] + connection_parts())


def level_fields():
    f = shop_fields()
    f.update({
        "PanelGoHome": C + "PanelGoHome", "AntiTapPanel": C + "AntiTapPanel",
        "PanelContinue": C + "PanelContinue", "ContinueBtn": C + "PanelContinue/Card/ContinueBtn",
        "PanelLoading": C + "PanelLoading",
        "NoInternetIngame": C + "NoInternetIngame", "UI_Loading": C + "UI_Loading",
        "PanelFinalLevelTrain": C + "PanelFinalLevelTrain", "PanelFinalLevelComp": C + "PanelFinalLevelComp",
        "team1resultF": C + "PanelFinalLevelComp/Card/team1resultF",
        "team2resultF": C + "PanelFinalLevelComp/Card/team2resultF",
        "trainResultF": C + "PanelFinalLevelTrain/Card/trainResultF",
        "RewardComp": C + "PanelFinalLevelComp/Card/RewardComp",
        "RewardTrain": C + "PanelFinalLevelTrain/Card/RewardTrain",
    })
    return f


# --- The menu ------------------------------------------------------------------------------

def own_row(name, rect, at):
    """The player's own row on a board: the parts of the LeaderboardRow template. at: its path."""
    w = rect[2]
    parts = [text("Rank", (0, 0, 60, 95), "", 34), text("Name", (65, 0, 240, 95), "", 30, align="left", fit=True),
             text("Score", (310, 0, 80, 95), "", 34), text("Min", (390, 0, 45, 95), "00", 28),
             text("Colon", (433, 0, 10, 95), ":", 28), text("Sec", (443, 0, 45, 95), "00", 28),
             panel("Reward", (w - 68, 22, 64, 52), (0.55, 0.42, 0.05, 1), sprite="pill",
                   children=[text("Gold", (0, 0, 64, 52), "", 24)])]
    return {"name": name, "widget": {"kind": "image", "rect": list(rect), "sprite": "rounded",
                                     "color": [0.22, 0.3, 0.48, 1]},
            "behaviours": [{"type": "LeaderboardBtn", "fields": {
                "Name": at + "/Name", "Rank": at + "/Rank", "ScoreNumber": at + "/Score", "Sec": at + "/Sec",
                "Min": at + "/Min", "Goldnumber": at + "/Reward/Gold", "Gold": [255, 200, 40, 255], "Silver": [170, 180, 195, 255],
                "Bronze": [190, 110, 50, 255]}}],
            "children": parts}


def board_panel(name, title, cup, buttons):
    """A weekly board: the schedule text, the rows in a scroll view (ten at a time), the player's
    own row, and the way into a run or the closed notice."""
    height = 980  # the buttons stay clear of the banner strip along the bottom
    me = C + name + "/Card/"
    check = "checkCupBestScoreUserListPos" if cup else "checkBestScoreUserListPos"
    children = [text("Title", (20, 20, 560, 70), title, 48),
                text("TextTime", (20, 90, 560, 44), "The first three win prizes" if cup else "", 26, color=GOLD),
                {"name": "List", "widget": {"kind": "scroll", "rect": [20, 140, 560, 530], "sprite": "rounded",
                                            "color": [0, 0, 0, 0.3],
                                            "onValueChanged": {"target": C + name, "method": check}},
                 "children": [panel("Content", (0, 0, 560, 100), (0, 0, 0, 0), sprite="")]},
                own_row("Mine", (20, 685, 560, 95), me + "Mine"),
                text("Closed", (20, 785, 560, 50), "Closed now: come back on an open day", 28, color=GREY)]
    bx = 40
    width = (520 - 20 * (len(buttons) - 1)) // max(1, len(buttons))
    for name_, label, method, kw in buttons:
        children.append(button(name_, (bx, height - 140, width, 100), label, method, size=36, **kw))
        bx += width + 20
    card = panel("Card", (60, (1280 - height) // 2, 600, height), CARD, children=children)
    p = panel(name, stretch=True, color=BACKDROP, sprite="", active=False, children=[card])
    p["behaviours"] = [{"type": "LeaderBoard", "fields": {
        "Cup": cup, "ButtonEnter": me + "Play", "ImageNotactive": me + "Closed", "TextTime": me + "TextTime",
        "BestWeeklyScoreUserLeaderboardParent": me + "List/Content", "BestWeeklyScoreUserList": me + "List",
        "BetWeekyScoreUserBtn": "LeaderboardRow", "ButtonWeeklyPlayersScore": me + "Mine"}}]
    return p


def field(name, rect, hint, limit):
    """A text field: a click gives it the keyboard, Return or a click elsewhere ends the edit."""
    return {"name": name, "widget": {"kind": "input", "rect": list(rect), "text": "", "fontSize": 36,
                                     "color": [1, 1, 1, 1], "sprite": "rounded", "characterLimit": limit,
                                     "bestFit": True},
            "children": [text("Hint", (0, -40, rect[2], 36), hint, 24, color=GREY)]}


def cup_entry_panel():
    """The Cup entry: the phone number is verified once, then the way into the Cup shows."""
    height = 860
    me = C + "CupEnter/Card/"
    z = C + "CupEnter"
    register = panel("Register", (0, 180, 600, 520), (0, 0, 0, 0), sprite="", children=[
        text("Why", (20, 0, 560, 100), "Verify your phone number once to enter the Cup.", 28),
        button("Go", (150, 140, 300, 100), "Register", "OpenPhoneNumber", target=z, size=36)])
    phone = panel("PhoneNumber", (0, 180, 600, 520), (0, 0, 0, 0), sprite="", active=False, children=[
        field("Phone", (60, 60, 480, 90), "Mobile number (11 digits)", 11),
        button("Send", (150, 190, 300, 100), "Send code", "OpenEnterCode", target=z, size=36)])
    code = panel("EnterCode", (0, 180, 600, 520), (0, 0, 0, 0), sprite="", active=False, children=[
        field("Code", (60, 60, 480, 90), "The code we sent you", 5),
        button("Confirm", (60, 190, 230, 100), "Confirm", "SendCode", target=z, size=32),
        button("Resend", (310, 190, 230, 100), "Resend", "ResendCode", target=z, size=32, color=(0.1, 0.3, 0.7, 1)),
        text("Timer", (20, 310, 560, 50), "", 28),
        text("WrongCode", (20, 370, 560, 50), "That code is not right", 28, active=False, color=RED)])
    enter = panel("Enter", (0, 180, 600, 520), (0, 0, 0, 0), sprite="", active=False, children=[
        text("Ready", (20, 0, 560, 100), "You are in. Good luck!", 32),
        button("Board", (60, 140, 230, 100), "Board", "OpenCupLeaderboard", size=32, color=(0.1, 0.3, 0.7, 1)),
        button("Play", (310, 140, 230, 100), "Play", "OpenCupScene", size=32)])
    # over the card's own buttons too, so that one Close shows
    rules = panel("Rules", (20, 160, 560, height - 180), CARD, active=False, children=[
        text("Text", (20, 20, 520, 400), "One run a try. Goals count first, then time.", 28),
        button("Close", (130, height - 300, 300, 100), "Close", "CloseImageRules", target=z, size=32, color=GREY)])
    children = [text("Title", (20, 20, 560, 70), "Cup", 52), text("CupDateText", (20, 100, 560, 50), "", 28, color=GOLD),
                register, phone, code, enter,
                button("RulesBtn", (40, height - 140, 250, 100), "Rules", "OpenImageRules", target=z, size=32,
                       color=GREY),
                button("Close", (310, height - 140, 250, 100), "Close", "ClosePanel", size=32, color=GREY),
                rules]
    card = panel("Card", (60, (1280 - height) // 2, 600, height), CARD, children=children)
    p = panel("CupEnter", stretch=True, color=BACKDROP, sprite="", active=False, children=[card])
    p["behaviours"] = [{"type": "ZorovoCup", "fields": {
        "Register": me + "Register", "PhoneNumber": me + "PhoneNumber", "EnterCode": me + "EnterCode",
        "Enter": me + "Enter", "ImageRules": me + "Rules", "InputFieldPhonenumber": me + "PhoneNumber/Phone",
        "InputFieldverification": me + "EnterCode/Code", "WrongCode": me + "EnterCode/WrongCode",
        "ButtonResendcode": me + "EnterCode/Resend", "CupDateText": me + "CupDateText", "Timer": me + "EnterCode/Timer"}}]
    return p


def account_panel():
    """The display name, and signing in through the backend's consent page in the browser."""
    height = 700
    me = C + "AccountPanel/Card/"
    a = C + "AccountPanel"
    # a guest sees the invitation (button and caption), a signed-in player only the mark
    sign_in = panel("Login", (100, 330, 400, 150), (0, 0, 0, 0), sprite="", children=[
        button("SignIn", (0, 0, 400, 100), "Sign in", "OpenLoginLink", target=a, size=36),
        text("Why", (0, 105, 400, 40), "Keep your coins on every device", 24)])
    done = panel("SignedIn", (100, 450, 400, 60), (0, 0, 0, 0), sprite="",
                 children=[text("LoginDone", (0, 0, 400, 60), "Signed in", 30, color=GOLD)])
    done["widget"]["kind"] = "button"
    children = [text("Title", (20, 20, 560, 70), "Account", 52),
                field("Name", (60, 150, 330, 90), "Display name", 32),
                button("Save", (410, 150, 130, 90), "Save", "ChangeName", target=a, size=30),
                sign_in, done,
                button("Close", (150, height - 140, 300, 100), "Close", "ClosePanel", size=36, color=GREY)]
    card = panel("Card", (60, (1280 - height) // 2, 600, height), CARD, children=children)
    p = panel("AccountPanel", stretch=True, color=BACKDROP, sprite="", active=False, children=[card])
    p["behaviours"] = [{"type": "Account", "fields": {
        "DisplayName": me + "Name", "Login": me + "Login", "LoginDone": me + "SignedIn/LoginDone"}}]
    return p


def menu_panels():
    exit_panel = card_panel("PanelExit", "Quit the game?", ["Your hearts refill while you are away."],
                            [("No", "No", "ClosePanel", {"color": GREY}), ("Yes", "Quit", "BtnQuit", {"color": RED})])
    tour = board_panel("TournamentEnter", "Tournament", False,
                       [("Close", "Close", "ClosePanel", {"color": GREY}), ("Play", "Play", "OpenTourScene", {})])
    cup = cup_entry_panel()
    cup_board = board_panel("CupLeaderboard", "Cup board", True,
                            [("Close", "Close", "ClosePanel", {"color": GREY}), ("Play", "Play", "OpenCupScene", {})])
    # OK restarts the game from its start-up scene
    no_net = card_panel("NoInternet", "No connection", ["Check your connection and try again."],
                        [("Close", "OK", "OkBtn", {"target": C + "NoInternet"})])
    no_net["behaviours"] = [{"type": "ConnectionError"}]
    maintenance = card_panel("ServerMaintenance", "Maintenance", ["The game server is being updated.",
                                                                  "Please come back a little later."],
                             [("Close", "OK", "ClosePanel", {})])
    account = account_panel()
    stars = [dict(button("Star%d" % n, (45 + 105 * (n - 1), 230, 90, 90), "%d" % n, "RateBtn",
                         target=C + "RatingPanel", color=GOLD, size=30, arg=n)) for n in range(1, 6)]
    for star in stars:
        star["widget"]["sprite"] = "star"
    rating = card_panel("RatingPanel", "Enjoying the game?", ["Tell us what you think."],
                        [("Close", "Later", "ClosePanel", {"color": GREY})], extra=stars)
    rating["behaviours"] = [{"type": "RateSystem"}]
    cup_prize = card_panel("CupReward", "You won a prize!", ["Your Cup run finished on the podium."],
                           [("Close", "Great", "ClosePanel", {})],
                           extra=[text("CupRewardName", (20, 200, 560, 70), "", 44, color=GOLD),
                                  text("CupCoinRewardTxt", (20, 280, 560, 70), "0", 44, color=GOLD)])
    tour_prize = card_panel("TournamentReward", "You won coins!", ["Your Tournament run made the weekly board."],
                            [("Close", "Great", "ClosePanel", {})],
                            extra=[text("CoinRewardTxt", (20, 220, 560, 90), "0", 64, color=GOLD)])
    level_count = {"name": "Levels", "widget": {"kind": "panel", "rect": [275, 40, 170, 70],
                                                "color": [0.1, 0.1, 0.1, 0.8], "sprite": "pill"},
                   "children": [{"name": "Icon", "widget": {"kind": "image", "rect": [12, 10, 50, 50], "sprite": "star",
                                                            "color": list(GOLD), "raycastTarget": False}},
                                text("cupTxt", (60, 0, 105, 70), "0", 36)]}
    return counters(40) + [level_count] + shops() + [exit_panel, tour, cup, cup_board, no_net, maintenance, account,
                                                      rating, cup_prize, tour_prize, loading()]


def main_panel_buttons():
    """The menu's main view: play (the level map), Tournament, Cup."""
    return [
        button("BtnPlay", (160, 520, 400, 130), "Play", "PlayBtn", size=60),
        button("BtnTournament", (160, 690, 400, 110), "Tournament", "OpenTournamentEnter", size=44,
               color=(0.1, 0.3, 0.7, 1)),
        button("ButtonCup", (160, 830, 400, 110), "Cup", "OpenCupEnter", size=44, color=(0.6, 0.45, 0.05, 1)),
    ]


def menu_fields():
    f = shop_fields()
    f.update({
        "cupTxt": C + "Levels/cupTxt", "PanelExit": C + "PanelExit", "TournamentEnter": C + "TournamentEnter",
        "CupEnter": C + "CupEnter", "CupLeaderboard": C + "CupLeaderboard", "NoInternet": C + "NoInternet",
        "ServerMaintenance": C + "ServerMaintenance", "AccountPanel": C + "AccountPanel",
        "RatingPanel": C + "RatingPanel", "CupReward": C + "CupReward", "TournamentReward": C + "TournamentReward",
        "CupRewardName": C + "CupReward/Card/CupRewardName", "CupCoinRewardTxt": C + "CupReward/Card/CupCoinRewardTxt",
        "CoinRewardTxt": C + "TournamentReward/Card/CoinRewardTxt", "ButtonCup": C + "MainPanel/ButtonCup",
        "ReturnHome": C + "LevelMap", "PanelLoading": C + "PanelLoading", "UI_Loading": C + "UI_Loading",
    })
    return f


# --- Tournament and Cup runs ---------------------------------------------------------------

def monitor():
    """The top-three monitor of a run: the first three of the board looked at last."""
    rows = []
    for n in range(1, 4):
        y = 40 + 34 * (n - 1)
        rows.append(text("N%d" % n, (6, y, 26, 34), "%d" % n, 22, color=GOLD))
        rows.append(text("Rank%d" % n, (34, y, 166, 34), "", 22, align="left", fit=True))
    m = panel("Monitor", (500, 30, 200, 146), (0.05, 0.08, 0.2, 0.85),
              children=[text("Title", (0, 4, 200, 34), "Top of the week", 22, color=GOLD)] + rows)
    at = C + "Monitor/"
    m["behaviours"] = [{"type": "Monitor", "fields": {"Rank1": at + "Rank1", "Rank2": at + "Rank2", "Rank3": at + "Rank3"}}]
    return m


def run_panel(name, title, prefix, buttons):
    """The pause panel and the run record: this run's goals and time, and the best shown."""
    rows = [
        text("GoalsLabel", (40, 120, 260, 70), "Goals", 36, align="left"),
        text(prefix + "TextScore", (300, 120, 260, 70), "00", 52, align="right"),
        text("TimeLabel", (40, 200, 260, 70), "Time", 36, align="left"),
        text(prefix + "TextMin", (300, 200, 110, 70), "0", 44, align="right"),
        text("Colon", (410, 200, 30, 70), ":", 44),
        text(prefix + "Textsec", (440, 200, 120, 70), "0", 44, align="left"),
        text("BestLabel", (40, 290, 260, 70), "Best", 36, align="left", color=GOLD),
        text(prefix + "BestTextScore", (300, 290, 110, 70), "0", 44, align="right", color=GOLD),
        text(prefix + "BestTextTimer", (420, 290, 140, 70), "0:0", 36, align="left", color=GOLD),
    ]
    return card_panel(name, title, [], buttons, height=560, extra=rows)


def run_fields(name, prefix):
    base = C + name + "/Card/"
    return {prefix + key: base + prefix + key for key in ("TextScore", "BestTextScore", "BestTextTimer", "TextMin", "Textsec")}
