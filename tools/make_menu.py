#!/usr/bin/env python3
"""Writes the menu scene: the level map with its chests, the main panel, the upgrade view with
its demonstration pitch and the kit view with the player figure.

    python3 tools/make_menu.py
It rewrites content/scenes/Menu.json and content/templates/menu.json. The level tool runs it
too, so the map always has a button for every level.

The map lies along +z from MAP_Z0 on; the menu camera looks down on it from a fixed height and
pitch, and the home view (the main panel) sits at z = -15 looking at the start of the path.
"""

import json
import math
import os

import ui_panels
from make_levels import CONTENT, CUTS, FORCES, PALETTE, button, figure, text, write

BUTTONS = 41         # the 41st is the final, shown once level 39 is won
MAP_Z0 = 2.0         # the first button; the camera stops 3.6 short of the current one
MAP_DZ = 1.45        # path length per level along z
MAP_SWAY = 1.2       # how far the path winds to each side
CAM_HEIGHT = 7.0
CAM_PITCH = 52.0
HOME_Z = -15.0
CHEST_LEVELS = [5, 12, 19, 25]
UPGRADE_COIN = [60, 90, 130, 180, 240, 310, 390, 480, 580, 580]  # the step from level L to L + 1
ROAD_X = 400.0       # the demonstration pitch, far from the map
KIT_X = -400.0       # the player figure's stage


def button_pos(i):
    """World position (x, z) of the level button at index i."""
    x = MAP_SWAY * math.sin(0.55 * i) + 0.25 * math.sin(1.7 * i + 1)
    return round(x, 3), round(MAP_Z0 + MAP_DZ * i, 3)


def rnd(seed):
    """A small deterministic number in [0, 1)."""
    return (math.sin(seed * 12.9898 + 78.233) * 43758.5453) % 1.0


def mesh(name, mesh_name, material, position, scale, rotation=None, **extra):
    e = {"name": name, "position": list(position), "scale": list(scale), "mesh": {"mesh": mesh_name, "material": material}}
    if rotation:
        e["rotation"] = list(rotation)
    e.update(extra)
    return e


# --- Templates --------------------------------------------------------------------------

def templates():
    level_btn = {
        "scale": [0.9, 0.22, 0.9],
        "mesh": {"mesh": "cylinder", "material": "BtnBand1"},
        "behaviours": [{"type": "MenuBtnHandler", "fields": {
            "Mat": "BtnBand1", "lvlNumTxt": "Canvas/Button/Label", "Btn": "Canvas/Button"}}],
        "children": [
            mesh("Rim", "cylinder", "BtnBase", (0, -0.3, 0), (1.18, 0.4, 1.18)),
            {"name": "Canvas", "widget": {"kind": "canvas", "sortOrder": -1}, "children": [
                {"name": "Button", "widget": {"kind": "button", "color": [1, 1, 1, 0], "sprite": "circle",
                                              "onClick": {"target": ".", "method": "LoadScene"}},
                 "behaviours": [{"type": "WorldPin", "fields": {"Target": ".", "Offset": [0, 0.15, 0],
                                                                "worldSize": 0.95, "maxDistance": 26, "textScale": 0.55}}],
                 "children": [{"name": "Label", "widget": {"kind": "text", "stretch": True, "text": "", "fontSize": 40,
                                                           "color": [1, 1, 1, 1], "raycastTarget": False}}]},
            ]},
        ],
    }
    return {"templates": {
        "LevelBtn": level_btn,
        # The glow faces the camera: drawn nearer along the map camera's line of sight it shows
        # around its button as before, but high enough that the ground does not cut its rings.
        "MenuMarker": {"children": [{"name": "Glow", "position": [0, 0.4, round(-0.4 / math.tan(math.radians(CAM_PITCH)), 3)],
                                     "mesh": {"mesh": "fx_marker"}}]},
        "FxTrailDot": {"mesh": {"mesh": "fx_trail"}, "behaviours": [{"type": "AutoDestroy", "fields": {"seconds": 0.7}}]},
        "BallTrail": {"behaviours": [{"type": "TrailEmitter", "fields": {"Dot": "FxTrailDot", "interval": 0.025, "minStep": 0.25}}]},
    }}


# --- The map ----------------------------------------------------------------------------

def map_ground():
    last_z = button_pos(BUTTONS - 1)[1]
    length = last_z + 40
    children = [
        {"name": "Ground", "position": [0, -0.05, length / 2 - 25], "scale": [90, 0.1, length + 50],
         "mesh": {"mesh": "box", "material": "MapGrass"}, "collider": {"shape": "box", "size": [1, 1, 1]}},
    ]
    # the path: a sandy strip from each button to the next
    for i in range(BUTTONS - 1):
        (x0, z0), (x1, z1) = button_pos(i), button_pos(i + 1)
        dx, dz = x1 - x0, z1 - z0
        children.append(mesh("Path%d" % i, "box", "MapPath", ((x0 + x1) / 2, 0.02, (z0 + z1) / 2),
                             (0.42, 0.04, math.hypot(dx, dz)), (0, round(math.degrees(math.atan2(dx, dz)), 2), 0)))
    # trees along both sides
    n = 0
    z = -12.0
    while z < last_z + 12:
        for side in (-1, 1):
            x = side * (3.4 + 3.0 * rnd(n * 2 + (side > 0)))
            s = 0.8 + 0.6 * rnd(n * 5 + 3)
            zz = z + 1.6 * rnd(n * 7 + 1)
            children.append({"name": "Tree%d" % n, "position": [round(x, 2), 0, round(zz, 2)], "children": [
                mesh("Trunk", "cylinder", "Trunk", (0, 0.5 * s, 0), (0.22 * s, 1.0 * s, 0.22 * s)),
                mesh("Leaves", "sphere", "Leaf", (0, 1.45 * s, 0), (1.3 * s, 1.5 * s, 1.3 * s)),
            ]})
            n += 1
        z += 3.2
    return {"name": "Map", "children": children}


def level_buttons():
    out = []
    for i in range(BUTTONS):
        x, z = button_pos(i)
        out.append({"template": "LevelBtn", "name": "Btn%d" % (i + 1), "position": [x, 0.11, z]})
    return out


def chest(k, level):
    """Chest k beside the path just past the button of its level."""
    i = level - 1
    x, z = button_pos(i)
    x2, z2 = button_pos(i + 1)
    cx = (x + x2) / 2 + (1.7 if (x + x2) / 2 < 0.3 else -1.7)
    cz = (z + z2) / 2
    name = "Chest%d" % k

    def body():
        return mesh("Body", "box", "ChestWood", (0, 0.22, 0), (0.8, 0.44, 0.5))

    def band():
        return mesh("Band", "box", "ChestBand", (0, 0.22, 0), (0.14, 0.46, 0.52))

    def open_lid():
        return mesh("Lid", "box", "ChestWood", (0, 0.58, 0.3), (0.82, 0.5, 0.1), (-15, 0, 0))

    closed = {"name": "Closed", "children": [
        body(), band(),
        mesh("Lid", "box", "ChestWood", (0, 0.53, 0), (0.84, 0.18, 0.54)),
        mesh("LidBand", "box", "ChestBand", (0, 0.53, 0), (0.16, 0.2, 0.56)),
        mesh("Lock", "box", "Gold", (0, 0.4, -0.27), (0.12, 0.14, 0.04)),
    ]}
    open_coin = {"name": "OpenCoin", "active": False, "children": [
        body(), band(), open_lid(),
        mesh("Pile", "sphere", "Gold", (0, 0.45, 0), (0.7, 0.25, 0.4)),
        mesh("Coin0", "cylinder", "Gold", (-0.2, 0.58, -0.05), (0.18, 0.03, 0.18), (20, 0, 10)),
        mesh("Coin1", "cylinder", "Gold", (0.15, 0.6, 0.05), (0.18, 0.03, 0.18), (-15, 0, -20)),
        mesh("Coin2", "cylinder", "Gold", (0.02, 0.64, -0.1), (0.18, 0.03, 0.18), (5, 0, 30)),
    ]}
    open_empty = {"name": "OpenEmpty", "active": False, "children": [
        body(), band(), open_lid(),
        mesh("Inside", "box", "ChestInside", (0, 0.441, 0), (0.72, 0.01, 0.42)),
    ]}
    tap = {"name": "Tap", "position": [0, 0, 0],
           "collider": {"shape": "box", "size": [1.3, 1.2, 1.1], "center": [0, 0.5, 0], "isTrigger": True, "enabled": False},
           "behaviours": [{"type": "ChestHandler", "fields": {
               "chest": "chest%d" % k, "CoinCollectEffect": name + "/CoinBurst", "ChestCoin": name + "/OpenCoin",
               "ChestEmpty": name + "/OpenEmpty", "CanvasMenu": "CanvasMenu"}}]}
    burst = {"name": "CoinBurst", "active": False, "position": [0, 0.6, 0],
             "behaviours": [{"type": "EffectOnEnable", "fields": {"Effect": "FxCoins"}}]}
    yaw = -25 if cx > 0 else 25
    return {"name": name, "position": [round(cx, 3), 0, round(cz, 3)], "rotation": [0, yaw, 0],
            "children": [closed, open_coin, open_empty, tap, burst]}


def home():
    """What the home view looks at: the start of the path, a little goal and a toy ball."""
    walls = []
    for n, (pos, size) in enumerate([((0, 1, -13.5), (8, 2, 0.4)), ((0, 1, -0.6), (8, 2, 0.4)),
                                      ((-3.8, 1, -7), (0.4, 2, 13)), ((3.8, 1, -7), (0.4, 2, 13))]):
        walls.append({"name": "Wall%d" % n, "position": list(pos), "collider": {"shape": "box", "size": list(size)}})
    return {"name": "Home", "children": [
        {"name": "Goal", "position": [0, 0, -4.6], "scale": [0.26, 0.26, 0.26], "mesh": {"mesh": "goal"}},
        {"name": "GoalBack", "position": [0, 0.8, -3.4], "collider": {"shape": "box", "size": [4.6, 1.6, 0.3]}},
    ] + walls + [
        {"name": "ToyBall", "position": [0.9, 0.3, -9.5], "scale": [0.6, 0.6, 0.6], "mesh": {"mesh": "ball"},
         "body": {"kind": "dynamic", "mass": 0.35, "drag": 0.3, "angularDrag": 0.8, "bounciness": 0.55, "friction": 0.6},
         "collider": {"shape": "sphere", "radius": 0.5},
         "behaviours": [{"type": "MenuBallManager", "fields": {"f": 90, "t": 2}}]},
    ]}


# --- The upgrade view's demonstration and the kit view's figure ----------------------------

def look_rotation(frm, to):
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 2), round(yaw, 2), 0]


# BallNow swerves toward -x while its cut decays, so its aim point moves out toward +x with the
# Cut level; each aim bends back inside the near post (tests check every level).
DEMO_BALL_Z = -38.0
NOW_X, DAY_ONE_X = 3.0, -3.0
TARGET_NOW_X = [2.4, 2.6, 3.0, 3.5, 4.1, 4.9, 5.8, 6.8, 7.9, 9.1]


def ability_road():
    ball = {"mesh": {"mesh": "ball"},
            "body": {"kind": "dynamic", "mass": 0.35, "drag": 0.12, "angularDrag": 0.8, "bounciness": 0.45,
                     "friction": 0.6, "continuous": True},
            "collider": {"shape": "sphere", "radius": 0.5}}
    cam_pos = (0, 7.5, DEMO_BALL_Z - 17)
    children = [
        {"template": "Stadium", "name": "Stadium"},
        {"name": "RoadCam", "position": list(cam_pos), "rotation": look_rotation(cam_pos, (0, 1.0, -8)),
         "camera": {"fov": 50, "near": 0.3, "far": 500, "depth": 1}},
        dict(ball, name="BallNow", position=[NOW_X, 0.5, DEMO_BALL_Z]),
        dict(ball, name="BallDayOne", position=[DAY_ONE_X, 0.5, DEMO_BALL_Z]),
        {"name": "TargetBase", "position": [0, 2.5, 0]},
        {"name": "TargetDayOne", "position": [-3.5, 2.5, 0]},
    ]
    for c, x in enumerate(TARGET_NOW_X):
        children.append({"name": "TargetNow%d" % c, "position": [x, 2.5, 0]})
    fields = {
        "CanvasMenu": "CanvasMenu", "BallNow": "AbilityRoad/BallNow", "BallDayOne": "AbilityRoad/BallDayOne",
        "BallTrail": "BallTrail", "TargetNow": ["AbilityRoad/TargetNow%d" % c for c in range(10)],
        "TargetBase": "AbilityRoad/TargetBase", "TargetDayOne": "AbilityRoad/TargetDayOne", "RotateValue": 2.0,
    }
    return {"name": "AbilityRoad", "active": False, "position": [ROAD_X, 0, 0],
            "behaviours": [{"type": "MenuAbilityManager", "fields": fields}], "children": children}


def customize_player():
    cam_pos = (0, 3.0, -13.0)
    fig = figure("Player", 0, 0, 200, "PlayerShirt", "PlayerShorts")
    fig["position"] = [0, -0.1, 0]
    return {"name": "CustomizePlayer", "active": False, "position": [KIT_X, 0, 0], "children": [
        {"name": "Ground", "position": [0, -0.05, 0], "scale": [60, 0.1, 60], "mesh": {"mesh": "box", "material": "MapGrass"}},
        mesh("Podium", "cylinder", "Podium", (0, 0.2, 0), (3.2, 0.4, 3.2)),
        mesh("PodiumRim", "cylinder", "ChestBand", (0, 0.05, 0), (3.5, 0.1, 3.5)),
        fig,
        {"name": "KitCam", "position": list(cam_pos), "rotation": look_rotation(cam_pos, (0, 0.9, 0)),
         "camera": {"fov": 42, "near": 0.3, "far": 200, "depth": 1}},
    ]}


# --- The UI -------------------------------------------------------------------------------

def main_panel():
    green, blue, gold, grey = (0.1, 0.55, 0.2, 1), (0.1, 0.4, 0.8, 1), (0.85, 0.6, 0.05, 1), (0.3, 0.3, 0.35, 0.9)
    return {"name": "MainPanel", "widget": {"kind": "panel", "stretch": True, "color": [0, 0, 0, 0], "raycastTarget": False},
            "children": [
                text("Title", (0, 225, 720, 140), "zentrovale", 110),
                text("Subtitle", (0, 355, 720, 60), "Set-piece football", 38, color=(1, 1, 1, 0.9)),
                button("BtnPlay", (160, 700, 400, 130), "Play", "PlayBtn", color=green, size=64),
                button("BtnTournament", (160, 850, 400, 100), "Tournament", "OpenTournamentEnter", color=blue, size=44),
                button("ButtonCup", (160, 965, 400, 100), "Cup", "OpenCupEnter", color=gold, size=44),
                at_bottom(button("BtnAccount", (40, 1180, 200, 70), "Account", "OpenAccountPanel", color=grey, size=32)),
                at_bottom(button("BtnQuit", (480, 1180, 200, 70), "Quit", "Backbtn", color=grey, size=32)),
            ]}


def at_bottom(e):
    """Anchors a widget to the bottom of the screen, so it stays above the ad banner strip
    (the UI's screen ends where the strip begins)."""
    x, y, w, h = e["widget"].pop("rect")
    e["widget"].update(anchorMin=[0, 1], anchorMax=[0, 1], offsetMin=[x, y - 1280], offsetMax=[x + w, y + h - 1280])
    return e


def bar(name, y, label, current, nxt, lvl, btn, coin, method):
    """One ability row: the name, the bar with its preview, the level, the upgrade button."""
    return {"name": name, "children": [
        text(label + "Name", (40, y, 200, 60), label, 40, align="left"),
        text(lvl, (250, y, 140, 60), "1/10", 36),
        {"name": "Track", "widget": {"kind": "image", "rect": [40, y + 70, 380, 36], "sprite": "pill",
                                     "color": [1, 1, 1, 0.14]}},
        {"name": nxt, "widget": {"kind": "image", "rect": [40, y + 70, 380, 36], "sprite": "pill",
                                 "color": [1, 0.85, 0.3, 0.45], "fillAmount": 0.2}},
        {"name": current, "widget": {"kind": "image", "rect": [40, y + 70, 380, 36], "sprite": "pill",
                                     "color": [1, 0.8, 0.1, 1], "fillAmount": 0.1}},
        {"name": btn, "widget": {"kind": "button", "rect": [450, y + 20, 230, 100], "sprite": "pill",
                                 "color": [0.1, 0.6, 0.25, 1], "onClick": {"target": "CanvasMenu/PanelAbility", "method": method}},
         "children": [text("Label", (0, 5, 230, 45), "Upgrade", 34),
                      {"name": "Icon", "widget": {"kind": "image", "rect": [50, 54, 36, 36], "sprite": "coin", "color": [1, 0.82, 0.1, 1]}},
                      text(coin, (90, 50, 110, 44), "0", 34, align="left")]},
    ]}


def panel_ability():
    base = "CanvasMenu/PanelAbility/"
    fields = {
        "ForceCurrent": base + "Force/ForceCurrent", "ForceNext": base + "Force/ForceNext",
        "CutCurrent": base + "Cut/CutCurrent", "CutNext": base + "Cut/CutNext",
        "unlockedColor": [0.1, 0.6, 0.25, 1], "lockedColor": [0.42, 0.42, 0.45, 1],
        "UpgradeBtnF": base + "Force/UpgradeBtnF", "CoinTxtF": base + "Force/UpgradeBtnF/CoinTxtF", "LvlTxtF": base + "Force/LvlTxtF",
        "UpgradeBtnC": base + "Cut/UpgradeBtnC", "CoinTxtC": base + "Cut/UpgradeBtnC/CoinTxtC", "LvlTxtC": base + "Cut/LvlTxtC",
        "upgradeCoin": UPGRADE_COIN,
    }
    return {"name": "PanelAbility", "active": False,
            "widget": {"kind": "panel", "rect": [0, 760, 720, 410], "color": [0.03, 0.08, 0.15, 1], "sprite": "rounded"},
            "behaviours": [{"type": "AbilityHandler", "fields": fields}],
            "children": [
                text("Legend", (20, 10, 680, 50), "Right ball: your Force and Cut. Left ball: day one.", 28,
                     color=(1, 1, 1, 0.85)),
                bar("Force", 60, "Force", "ForceCurrent", "ForceNext", "LvlTxtF", "UpgradeBtnF", "CoinTxtF", "BtnUpGradeForce"),
                bar("Cut", 220, "Cut", "CutCurrent", "CutNext", "LvlTxtC", "UpgradeBtnC", "CoinTxtC", "BtnUpGradeCut"),
            ]}


def panel_cloth_kit():
    n = len(PALETTE)
    rows = []
    for row, (label, method) in enumerate([("Shirt", "BtnShirt"), ("Shorts", "BtsShorts")]):
        y = 70 + row * 160
        buttons = []
        for i in range(n):
            buttons.append({"name": "%s%d" % (label, i),
                            "widget": {"kind": "button", "rect": [24 + i * 76, y + 55, 64, 64], "sprite": "circle",
                                       "color": list(PALETTE[i]),
                                       "onClick": {"target": "CanvasMenu/PanelClothKit", "method": method, "arg": i}},
                            "children": [{"name": "Lock", "widget": {"kind": "image", "rect": [34, 34, 32, 32], "sprite": "lock",
                                                                     "color": [1, 1, 1, 1], "raycastTarget": False}},
                                         # the worn colour's badge
                                         {"name": "Worn", "active": False,
                                          "widget": {"kind": "image", "rect": [-4, -4, 24, 24], "sprite": "circle",
                                                     "color": [1, 1, 1, 1], "raycastTarget": False}}]})
        rows.append({"name": label + "Row", "children": [text(label + "Name", (30, y, 400, 50), label, 38, align="left")] + buttons})
    fields = {
        "ShirtColor": PALETTE, "ShortsColor": PALETTE,
        "ShirtBtn": ["CanvasMenu/PanelClothKit/ShirtRow/Shirt%d" % i for i in range(n)],
        "ShortsBtn": ["CanvasMenu/PanelClothKit/ShortsRow/Shorts%d" % i for i in range(n)],
        "PlayerShirtM": "PlayerShirt", "PlayerShortsM": "PlayerShorts",
    }
    return {"name": "PanelClothKit", "active": False,
            "widget": {"kind": "panel", "rect": [0, 760, 720, 410], "color": [0.03, 0.08, 0.15, 1], "sprite": "rounded"},
            "behaviours": [{"type": "ClothKitHandler", "fields": fields}],
            "children": [text("Hint", (20, 10, 680, 50), "Locked colours are won by watching a video", 28,
                              color=(1, 1, 1, 0.85))] + rows}


def map_view():
    """What shows over the level map: a header that the map passes under (the counters and the
    Upgrade and Kit buttons stand on it) and the way home."""
    return {"name": "ReturnHome", "active": False, "children": [
        {"name": "Header", "widget": {"kind": "panel", "rect": [0, 0, 720, 135], "color": [0.06, 0.2, 0.09, 1],
                                      "sprite": ""}},
        at_bottom(button("Home", (20, 1180, 200, 80), "Home", "Backbtn", color=(0.1, 0.1, 0.12, 0.9), size=36)),
    ]}


def canvas():
    """The shell's menu panels (counters, shops, entry and prize panels) with the menu's own
    views: the main panel, the map's way home, the upgrade and kit panels."""
    dark = (0.1, 0.1, 0.12, 0.75)
    c = "CanvasMenu/"
    fields = ui_panels.menu_fields()
    fields.update({
        "MainPanel": c + "MainPanel", "ButtonCup": c + "MainPanel/ButtonCup", "ReturnHome": c + "ReturnHome",
        "BtnAbility": c + "BtnAbility", "BtnCloth": c + "BtnCloth", "BtnBackHomeInHome": c + "BtnBackHomeInHome",
        "PanelAbility": c + "PanelAbility", "PanelClothKit": c + "PanelClothKit",
        "CustomizePlayer": "CustomizePlayer", "AbilityRoad": "AbilityRoad",
        "Colors": PALETTE, "forces": FORCES, "cuts": CUTS,
    })
    children = [
        map_view(),
        main_panel(),
        button("BtnAbility", (20, 165, 190, 80), "Upgrade", "BtnAbilityGo", color=(0.85, 0.45, 0.05, 1), size=34),
        button("BtnCloth", (510, 165, 190, 80), "Kit", "BtnClothKit", color=(0.6, 0.2, 0.65, 1), size=34),
        dict(button("BtnBackHomeInHome", (20, 165, 190, 80), "Back", "BtnReturnHomeFromHome", color=dark, size=34), active=False),
        panel_ability(),
        panel_cloth_kit(),
    ] + ui_panels.menu_panels() + [{"template": "WaitingCover", "name": "UI_Loading"}]
    return {"name": "CanvasMenu", "widget": {"kind": "canvas"},
            "behaviours": [{"type": "UiHandler", "fields": fields}], "children": children}


def menu_handler():
    fields = {}
    for k in range(1, 5):
        c = "Chest%d/" % k
        fields.update({"Chest%dClosed" % k: c + "Closed", "Chest%dOpenCoin" % k: c + "OpenCoin",
                       "Chest%dOpenEmpty" % k: c + "OpenEmpty", "Chest%dTrigger" % k: c + "Tap"})
    fields.update({"Color1": "BtnBand1", "Color2": "BtnBand2", "Color3": "BtnBand3", "Color4": "BtnBand4",
                   "ColorDisable": "BtnDisable", "ActiveBtnEffect": "MenuMarker",
                   "Btn": ["Btn%d" % (i + 1) for i in range(BUTTONS)], "CamHelper": "CamHelper", "CamvasMenu": "CanvasMenu"})
    return {"name": "MainMenu", "behaviours": [{"type": "MainMenuHandler", "fields": fields}]}


def menu_scene():
    last_x, last_z = button_pos(BUTTONS - 1)
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [0, CAM_HEIGHT, HOME_Z], "rotation": [CAM_PITCH, 0, 0],
              "camera": {"fov": 55, "near": 0.3, "far": 600},
              "behaviours": [
                  {"type": "CameraHandler", "fields": {"Player": "CamHelper", "FollowPosition": False, "FollowMode": 5,
                                                       "Lerp": True, "LerpSpeed": 0.08, "Xoffset": 1}},
                  {"type": "PanZoomCamera", "fields": {"panSpeed": 0.012, "zoomSpeed": 1.5, "minX": -2.5, "maxX": 2.5,
                                                       "minZ": -2.9, "maxZ": round(last_z - 2, 2)}},
              ]}
    entities = [camera, map_ground()] + level_buttons() + [
        # Where the map's build leaves it for the current level; the last button past the end.
        {"name": "CamHelper", "position": [last_x, 0.6, last_z]},
    ] + [chest(k, t) for k, t in enumerate(CHEST_LEVELS, start=1)] + [
        home(), ability_road(), customize_player(), menu_handler(), canvas(),
    ]
    return {"scene": "Menu", "render": {"fog": True, "fogStart": 50, "fogEnd": 100, "fogColor": [0.62, 0.75, 0.9, 1]},
            "gravity": [0, -23.5, 0], "entities": entities}


def main():
    write(os.path.join(CONTENT, "templates", "menu.json"), templates())
    write(os.path.join(CONTENT, "scenes", "Menu.json"), menu_scene())


if __name__ == "__main__":
    main()
