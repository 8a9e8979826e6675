#!/usr/bin/env python3
"""Writes the level content: the shared level templates and one scene file per level.

The levels are described compactly in LEVELS below; run this after changing them:
    python3 tools/make_levels.py
It rewrites content/templates/level.json, content/scenes/NN.json and content/scenes.json.

World scale: 2.4 units to the metre. The goal line is z = 0 with the goal centred on x = 0;
play runs toward +z, so set pieces start at negative z.
"""

import json
import math
import os

import ui_panels

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CONTENT = os.path.join(ROOT, "content")

GOAL_HALF = 8.8     # half the goal mouth
GOAL_HEIGHT = 5.86
NET_DEPTH = 4.8
POST = 0.25         # post radius

# Shot strength and swerve per ability level (0..9), and the kit palette.
FORCES = [78, 82, 86, 90, 94, 98, 102, 106, 110, 115]
CUTS = [0.6, 1.0, 1.4, 1.8, 2.2, 2.6, 3.0, 3.4, 3.8, 4.2]
PALETTE = [
    [0.85, 0.10, 0.12, 1],  # 0 red
    [0.10, 0.30, 0.85, 1],  # 1 blue
    [0.98, 0.85, 0.10, 1],  # 2 yellow
    [0.10, 0.60, 0.25, 1],  # 3 green
    [0.97, 0.97, 0.97, 1],  # 4 white
    [0.10, 0.10, 0.12, 1],  # 5 black
    [0.95, 0.50, 0.10, 1],  # 6 orange
    [0.50, 0.15, 0.65, 1],  # 7 purple
    [0.45, 0.80, 0.95, 1],  # 8 sky blue
]


def box_collider(size, center=(0, 0, 0), trigger=False):
    c = {"shape": "box", "size": list(size), "center": list(center)}
    if trigger:
        c["isTrigger"] = True
    return c


def text(name, rect, value, size=40, active=True, color=(1, 1, 1, 1), align=None, hide_after=None, fit=False):
    w = {"kind": "text", "rect": list(rect), "text": value, "fontSize": size, "color": list(color)}
    if align:
        w["align"] = align
    if fit:
        w["bestFit"] = True  # shrinks to one line rather than wrapping out of its box
    e = {"name": name, "widget": w}
    if not active:
        e["active"] = False
    if hide_after:
        e["behaviours"] = [{"type": "HideAfter", "fields": {"seconds": hide_after}}]
    return e


def panel(name, rect=None, color=(0, 0, 0, 0.5), sprite="rounded", children=None, active=True, stretch=False):
    w = {"kind": "panel", "color": list(color), "sprite": sprite}
    if stretch:
        w["stretch"] = True
    else:
        w["rect"] = list(rect)
    e = {"name": name, "widget": w}
    if not active:
        e["active"] = False
    if children:
        e["children"] = children
    return e


def button(name, rect, label, method, target="CanvasMenu", color=(0.1, 0.55, 0.2, 1), size=40, arg=None):
    click = {"target": target, "method": method}
    if arg is not None:
        click["arg"] = arg
    return {"name": name,
            "widget": {"kind": "button", "rect": list(rect), "color": list(color), "sprite": "pill", "onClick": click},
            "children": [text("Label", (0, 0, rect[2], rect[3]), label, size)]}


# --- Templates shared by every level ----------------------------------------------------

def stadium():
    """Pitch, goal with its colliders, the limits around it, stands and boards."""
    children = [
        {"name": "Pitch", "position": [0, 0, -126], "scale": [163, 1, 252], "mesh": {"mesh": "pitch"},
         "collider": box_collider((1, 1, 1), (0, -0.5, 0))},
        # The grass runs on under the net and behind the goal: a ball in the goal rests on it.
        {"name": "GroundBehind", "position": [0, 0, 12], "scale": [163, 1, 24],
         "collider": box_collider((1, 1, 1), (0, -0.5, 0))},
        {"name": "GoalFrame", "mesh": {"mesh": "goal"}},
        # Posts and bar ring the ball back into play; the net soaks it up.
        {"name": "PostLeft", "tag": "Uprights", "position": [-GOAL_HALF - POST, GOAL_HEIGHT / 2, 0],
         "collider": box_collider((2 * POST, GOAL_HEIGHT + 2 * POST, 2 * POST))},
        {"name": "PostRight", "tag": "Uprights", "position": [GOAL_HALF + POST, GOAL_HEIGHT / 2, 0],
         "collider": box_collider((2 * POST, GOAL_HEIGHT + 2 * POST, 2 * POST))},
        {"name": "Crossbar", "tag": "Uprights", "position": [0, GOAL_HEIGHT + POST, 0],
         "collider": box_collider((2 * GOAL_HALF + 4 * POST, 2 * POST, 2 * POST))},
        {"name": "NetBack", "tag": "GoalBound", "position": [0, GOAL_HEIGHT / 2, NET_DEPTH],
         "collider": box_collider((2 * GOAL_HALF + 1, GOAL_HEIGHT + 1, 0.4))},
        {"name": "NetLeft", "tag": "GoalBound", "position": [-GOAL_HALF - 0.6, GOAL_HEIGHT / 2, NET_DEPTH / 2 + 0.5],
         "collider": box_collider((0.4, GOAL_HEIGHT + 1, NET_DEPTH - 0.6))},
        {"name": "NetRight", "tag": "GoalBound", "position": [GOAL_HALF + 0.6, GOAL_HEIGHT / 2, NET_DEPTH / 2 + 0.5],
         "collider": box_collider((0.4, GOAL_HEIGHT + 1, NET_DEPTH - 0.6))},
        {"name": "NetRoof", "tag": "GoalBound", "position": [0, GOAL_HEIGHT + 0.7, NET_DEPTH / 2 + 0.5],
         "collider": box_collider((2 * GOAL_HALF + 1, 0.4, NET_DEPTH - 0.6))},
        # The ball is in once wholly over the line.
        {"name": "GoalTrigger", "tag": "Goal", "position": [0, GOAL_HEIGHT / 2, 2.6],
         "collider": box_collider((2 * GOAL_HALF, GOAL_HEIGHT, 3.2), trigger=True)},
        {"name": "LimitsLeft", "tag": "Limits", "position": [-45, 15, 8],
         "collider": box_collider((70, 30, 14), trigger=True)},
        {"name": "LimitsRight", "tag": "Limits", "position": [45, 15, 8],
         "collider": box_collider((70, 30, 14), trigger=True)},
        {"name": "LimitsHigh", "tag": "Limits", "position": [0, 19, 8],
         "collider": box_collider((20.5, 24, 14), trigger=True)},
        {"name": "LimitsBehind", "tag": "Limits", "position": [0, 15, 17],
         "collider": box_collider((200, 30, 4), trigger=True)},
        {"name": "LimitsWideLeft", "tag": "Limits", "position": [-86, 15, -120],
         "collider": box_collider((8, 30, 240), trigger=True)},
        {"name": "LimitsWideRight", "tag": "Limits", "position": [86, 15, -120],
         "collider": box_collider((8, 30, 240), trigger=True)},
        {"name": "StandsBehind", "position": [0, 0, 30], "scale": [200, 24, 16], "mesh": {"mesh": "stands"}},
        {"name": "StandsLeft", "position": [-100, 0, -120], "rotation": [0, 90, 0], "scale": [240, 24, 16],
         "mesh": {"mesh": "stands"}},
        {"name": "StandsRight", "position": [100, 0, -120], "rotation": [0, -90, 0], "scale": [240, 24, 16],
         "mesh": {"mesh": "stands"}},
    ]
    for i, x in enumerate([-48, -24, 24, 48]):
        children.append({"name": "Board%d" % i, "position": [x, 0, 10], "scale": [22, 2.2, 0.4],
                         "mesh": {"mesh": "board"}})
    return {"children": children}


# What ended an attempt that scored no goal, and its caption (the controller picks the cause).
MISSES = [
    ("MissSave", "Saved by the keeper!"),
    ("MissBlock", "Blocked!"),
    ("MissTackle", "Tackled!"),
    ("MissObstacle", "It hit an obstacle!"),
    ("MissPost", "Off the woodwork!"),
    ("MissWide", "Wide of the post!"),
    ("MissOver", "Over the bar!"),
    ("MissOut", "Out of play!"),
    ("MissShort", "Not enough on it!"),
]


def miss_captions():
    """What ended a missed attempt, shown beside the red flash (see MISSES)."""
    return [text(name, (40, 560, 640, 160), words, 64, active=False, hide_after=2.5) for name, words in MISSES]


def level_ui(part_count):
    """The level's UI shell: score line, clock, counters, continue offer, captions, panels.

    The score line shows the opponents on the left and the player's side on the right, under
    "YOU" and in the colour of the worn shirt, in every part."""
    score = panel("ResultComp", (150, 30, 420, 90), (0.05, 0.08, 0.2, 0.85), children=[
        {"name": "Team1Color", "widget": {"kind": "image", "rect": [16, 25, 40, 40], "sprite": "circle"}},
        text("team1result", (66, 0, 80, 90), "0", 56),
        text("Dash", (146, 0, 40, 90), "-", 56),
        text("team2result", (186, 0, 80, 90), "0", 56),
        {"name": "Team2Color", "widget": {"kind": "image", "rect": [276, 25, 40, 40], "sprite": "circle"}},
        text("You", (316, 0, 100, 90), "YOU", 30, color=(1, 0.85, 0.1, 1)),
    ], active=False)
    train = panel("ResultTrain", (230, 30, 260, 90), (0.05, 0.08, 0.2, 0.85), children=[
        {"name": "TrainColor", "widget": {"kind": "image", "rect": [20, 25, 40, 40], "sprite": "circle"}},
        text("TrainResult", (70, 0, 100, 90), "0", 56),
        text("You", (160, 0, 100, 90), "YOU", 30, color=(1, 0.85, 0.1, 1)),
    ], active=False)
    clock = panel("Clock", (290, 124, 140, 50), (0, 0, 0, 0.55), children=[text("timer", (0, 0, 140, 50), "00:00", 34)])
    coin, heart = ui_panels.counters(ui_panels.LEVEL_COUNTERS_Y)
    captions = {"name": "Captions", "children": [
        panel("RedEffect", stretch=True, color=(0.9, 0.05, 0.05, 0.35), sprite="", active=False),
        text("Shoot0", (0, 900, 720, 100), "Shoot!", 80, active=False, hide_after=1.2),
        text("Shoot1", (0, 900, 720, 100), "Now!", 80, active=False, hide_after=1.2),
        text("Shoot2", (0, 900, 720, 100), "Take aim!", 80, active=False, hide_after=1.2),
        text("CompGoal0", (0, 500, 720, 140), "GOAL!", 120, active=False, color=(1, 0.85, 0.1, 1)),
        text("CompGoal1", (0, 500, 720, 140), "What a strike!", 90, active=False, color=(1, 0.85, 0.1, 1)),
        text("CompGoal2", (0, 500, 720, 140), "Top corner!", 90, active=False, color=(1, 0.85, 0.1, 1)),
        text("TrainGoal0", (0, 500, 720, 140), "Nice one!", 90, active=False),
        text("TrainGoal1", (0, 500, 720, 140), "Well done!", 90, active=False),
    ]}
    captions["children"] += miss_captions()
    for i in range(part_count):
        captions["children"].append(text("Pos%d" % i, (40, 200, 640, 150), "", 40, active=False, hide_after=2.5))
    ui_fields = {
        "ResultComp": "CanvasMenu/ResultComp", "ResultTrain": "CanvasMenu/ResultTrain",
        "team1result": "CanvasMenu/ResultComp/team1result", "team2result": "CanvasMenu/ResultComp/team2result",
        "TrainResult": "CanvasMenu/ResultTrain/TrainResult", "timer": "CanvasMenu/Clock/timer",
        "Team1Color": "CanvasMenu/ResultComp/Team1Color", "Team2Color": "CanvasMenu/ResultComp/Team2Color",
        "TrainColor": "CanvasMenu/ResultTrain/TrainColor",
        "Colors": PALETTE, "forces": FORCES, "cuts": CUTS,
    }
    ui_fields.update(ui_panels.level_fields())
    return {"name": "CanvasMenu", "widget": {"kind": "canvas"},
            "behaviours": [{"type": "UiHandler", "fields": ui_fields}],
            "children": [score, train, clock, coin, heart, captions] + ui_panels.level_panels()}


def captions_manager(part_count):
    base = "CanvasMenu/Captions/"
    fields = {
        "RedEffect": base + "RedEffect",
        "Shoot": [base + "Shoot%d" % i for i in range(3)],
        "CompGoal": [base + "CompGoal%d" % i for i in range(3)],
        "TrainGoal": [base + "TrainGoal%d" % i for i in range(2)],
        "CompPos": [base + "Pos%d" % i for i in range(part_count)],
        "TrainPos": [base + "Pos%d" % i for i in range(part_count)],
    }
    for name, _ in MISSES:
        fields[name] = base + name
    return {"name": "UIDs", "behaviours": [{"type": "UiDialogueManager", "fields": fields}]}


def figure(name, x, z, facing, shirt, shorts):
    """A standing player figure made of primitives."""
    return {"name": name, "position": [x, 0, z], "rotation": [0, facing, 0], "children": [
        {"name": "LegL", "position": [-0.35, 1.0, 0], "scale": [0.42, 0.5, 0.42], "mesh": {"mesh": "capsule", "material": "Skin"}},
        {"name": "LegR", "position": [0.35, 1.0, 0], "scale": [0.42, 0.5, 0.42], "mesh": {"mesh": "capsule", "material": "Skin"}},
        {"name": "Shorts", "position": [0, 2.0, 0], "scale": [1.2, 0.6, 0.7], "mesh": {"mesh": "box", "material": shorts}},
        {"name": "Torso", "position": [0, 2.85, 0], "scale": [1.25, 1.2, 0.7], "mesh": {"mesh": "box", "material": shirt}},
        {"name": "ArmL", "position": [-0.85, 2.9, 0], "rotation": [0, 0, -160], "scale": [0.34, 0.55, 0.34], "mesh": {"mesh": "capsule", "material": shirt}},
        {"name": "ArmR", "position": [0.85, 2.9, 0], "rotation": [0, 0, 160], "scale": [0.34, 0.55, 0.34], "mesh": {"mesh": "capsule", "material": shirt}},
        {"name": "Head", "position": [0, 3.85, 0], "scale": [0.75, 0.8, 0.75], "mesh": {"mesh": "head", "material": "Skin"}},
    ]}


def look_rotation(pos, focus):
    """Euler degrees that turn a camera at pos to look at focus."""
    dx, dy, dz = focus[0] - pos[0], focus[1] - pos[1], focus[2] - pos[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 2), round(yaw, 2), 0]


def victory():
    cams = []
    # Each camera looks at the celebrating players from the pitch side, with the goal behind them.
    focus = (0, 2.2, -8)
    for i, pos in enumerate([(-7, 4.5, -24), (7, 3.5, -22), (0, 7.5, -30)]):
        cams.append({"name": "Cam%d" % i, "active": False, "position": list(pos), "rotation": look_rotation(pos, focus),
                     "camera": {"fov": 50, "near": 0.3, "far": 500, "depth": 1}})
    fans = [figure("Hero", 0, -6, 180, "PlayerShirt", "PlayerShorts"),
            figure("Mate1", -3, -9, 160, "PlayerShirt", "PlayerShorts"),
            figure("Mate2", 3, -9, 200, "PlayerShirt", "PlayerShorts")]
    for f in fans:
        f["animator"] = {"controller": "celebrate"}
    return {"name": "Victory", "active": False,
            "animator": {"controller": "celebrate", "enabled": False},
            "behaviours": [{"type": "VictoryHandler", "fields": {"Cam": ["Victory/Cam%d" % i for i in range(3)]}},
                           {"type": "VictoryAnimHandler"}],
            "children": cams + fans}


def player_figure():
    """The player's figure in the worn kit: the defender's figure without a collider anywhere, so
    it is drawing and motion only."""
    with open(os.path.join(CONTENT, "templates", "opponents.json")) as f:
        fig = json.load(f)["templates"]["Defender"]
    kit = {"AiShirt": "PlayerShirt", "AiShorts": "PlayerShorts"}

    def strip(e):
        for k in ("tag", "body", "collider"):
            e.pop(k, None)
        if "mesh" in e and e["mesh"].get("material") in kit:
            e["mesh"]["material"] = kit[e["mesh"]["material"]]
        for c in e.get("children", []):
            strip(c)
    strip(fig)
    fig["animator"] = {"controller": "striker"}
    fig["behaviours"] = [{"type": "PlayerFigure"}, {"type": "FigureMotion"}]
    return fig


def part_template():
    """One set piece. Levels copy it per part and add the wall, chasers and obstacles."""
    return {
        "active": False,
        "children": [
            {"name": "GameManager", "behaviours": [{"type": "GameManager", "fields": {
                "Ball": "Ball", "ShootArrow": "ArrowRig", "Target": "AimTarget", "GKCenter": "GkCenter",
                "GK": "Goalkeeper", "FinalCamPos": "FinalCamPos",
                "Taps": "SfxTaps", "Goal": "SfxGoal", "Shoot": "SfxShoot", "Uprights": "SfxUprights",
                "Whistle": "SfxWhistle"}}]},
            {"name": "Ball", "tag": "Player", "position": [0, 0.5, -40], "mesh": {"mesh": "ball"},
             "body": {"kind": "dynamic", "mass": 0.35, "drag": 0.12, "angularDrag": 0.8, "bounciness": 0.45,
                      "friction": 0.6, "continuous": True},
             "collider": {"shape": "sphere", "radius": 0.5},
             "behaviours": [{"type": "BallMainManager", "fields": {
                 "GameManager": "GameManager", "FTarget": "AimTarget", "ForceShoot": 7, "FForceUp": 13,
                 "fShootRotate": 0.6, "MaxForceUp": 330, "GroundShootMaxForce": 60, "FixTimeSpeedUp": 36,
                 "TapParticle": "FxTap", "ShootParticle": "FxKick", "ShootGrass": "FxTurf"}}],
             # The ball's first child: a ring that marks the ball in play.
             "children": [{"name": "Marker", "position": [0, -0.48, 0], "scale": [1.8, 1, 1.8],
                           "mesh": {"mesh": "marker"}, "behaviours": [{"type": "GroundMarker"}]}]},
            {"name": "ArrowRig", "behaviours": [{"type": "ArrowHandler", "fields": {
                "Target": "AimTarget", "Ball": "Ball", "Arrow": "ArrowRig/Arrow", "GateCenter": "GateCenter",
                "CamHelper": "CamHelper"}}],
             "children": [{"name": "Arrow", "active": False, "scale": [1.6, 1, 9], "mesh": {"mesh": "arrow"},
                           "children": [{"name": "Charge", "animator": {"controller": "charge", "enabled": False},
                                         "mesh": {"mesh": "arrow"}, "scale": [1, 1, 1], "position": [0, 0.02, 0]}]}]},
            {"template": "AimTarget", "name": "AimTarget", "position": [0, 2.9, 0]},
            {"name": "GateCenter", "position": [0, 2.9, 0]},
            {"name": "CamHelper", "position": [0, 1, -40]},
            {"template": "GkCenter", "name": "GkCenter", "position": [0, 0, 0],
             "behaviours": [{"type": "GkCenterHandler", "fields": {"AiGkAgent": "Goalkeeper"}}]},
            {"template": "Goalkeeper", "name": "Goalkeeper", "position": [0, 0, 1.2], "rotation": [0, 180, 0]},
            {"name": "FinalCamPos", "position": [0, 6, -22]},
            {"name": "ShootArea", "tag": "ShootArea", "position": [0, 1, -40],
             "collider": box_collider((60, 4, 8), trigger=True)},
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 7.5, -57],
             "camera": {"fov": 50, "near": 0.3, "far": 600},
             "behaviours": [{"type": "CameraHandler", "fields": {
                 "JustLook": "LookPoint", "FollowPosition": True, "Xoffset": 0.9, "FollowMode": 0,
                 "Lerp": True, "LerpSpeed": CAM_LERP}}]},
            {"name": "LookPoint", "position": [0, 2, -10]},
            {"template": "PlayerFigure", "name": "Striker", "position": [0, 0, -42],
             "behaviours": [{"type": "PlayerFigure", "fields": {"Ball": "Ball", "Goal": "GateCenter"}}]},
            {"name": "PlayControl", "widget": {"kind": "canvas", "sortOrder": -1},
             "children": [{"name": "Touch", "widget": {"kind": "touch", "stretch": True, "color": [0, 0, 0, 0],
                                                       "onDown": {"target": "Ball", "method": "BallTap"},
                                                       "onUp": {"target": "Ball", "method": "FinalShoot"}}}]},
        ],
    }


# --- Levels -----------------------------------------------------------------------------

# A part: kind ("open", "free", "penalty"), ball (x, z), match minute, sweep (half width, speed)
# of the aim target, and what stands in the way. Walls and chasers are lists of (x, z) or
# (x, z, speed, mode); obstacles (template, x, y, z, overrides); keeper, overrides of the
# keeper's fields; shot, overrides of the ball's fields: FixTimeSpeedUp, how fast a held press
# lifts the shot, and FForceUp, the lift of a quick release, set the window of holds that neither
# roll into the keeper's hands nor fly over the bar (the main knob of a part's difficulty; a
# lower MaxForceUp caps a penalty's lift). A part's score line is not authored: a level states the score its first part
# starts at (competition levels; training counts goals from 0) and every later part starts at
# the previous one's plus the player's goal. The start caption is made from the part (what it
# asks of the player, and for competition levels the minute and the match state); `caption`
# replaces what it asks.
def P(kind, ball, minute=None, sweep=(7, 3), wall=(), chasers=(), obstacles=(), keeper=None, shot=None, caption=None):
    return dict(kind=kind, ball=ball, minute=minute, sweep=sweep, wall=wall, chasers=chasers,
                obstacles=obstacles, keeper=keeper or {}, shot=shot or {}, caption=caption)


SLIDE = {"ActiveMove": True, "ActiveLimitMove": True, "WorldSpaceMove": True, "SelectAxis": 0}
SPIN = {"ActiveRotate": True, "SelectAxis": 1}
SWING = {"ActiveRotate": True, "ActiveLimitRotate": True, "SelectAxis": 2}
GROW = {"ActiveScale": True, "ReverseAtMax": True, "SelectAxis": 1}
BLINK = {"ActiveHideSystem": True}


# Keepers by skill (the template's keeper is the sharpest): where the dives start. A rookie never
# dives long, so a shot placed well wide of his short dive beats him; a fair keeper dives long
# only for the corners.
ROOKIE = {"startShortJump": 3.0, "startLongJump": 9.5}
FAIR = {"startShortJump": 2.0, "startLongJump": 6.5}


def ob(template, x, y, z, **fields):
    return (template, x, y, z, fields)


LEVELS = [
    # 1: training; a free shot from inside the box, a penalty, and a first dribble.
    dict(training=True, kit=(1, 4), gk=[0.95, 0.8, 0.1, 1], parts=[
        P("open", (0, -34), keeper=ROOKIE, sweep=(6.51, 2), shot=dict(FForceUp=62.8, FixTimeSpeedUp=20.3)),
        P("penalty", (0, -26.4), keeper=ROOKIE, sweep=(6, 2.5), shot=dict(FForceUp=70, FixTimeSpeedUp=16, MaxForceUp=200)),
        P("open", (4, -54), keeper=ROOKIE, sweep=(7.15, 2.5), shot=dict(FForceUp=53.6, FixTimeSpeedUp=25.8)),
    ]),
    # 2: a cup tie decided by set pieces.
    dict(training=False, score=(1, 0), kit=(0, 4), gk=[0.2, 0.8, 0.3, 1], parts=[
        P("free", (-4, -50), 70, keeper=ROOKIE, sweep=(6, 2.5), wall=[(-2, -20)], shot=dict(FForceUp=70, FixTimeSpeedUp=22)),
        P("open", (0, -58), 80, keeper=FAIR, sweep=(8.54, 2.5), chasers=[(11, -40, 3.52, "tackle")], shot=dict(FForceUp=33.9, FixTimeSpeedUp=37.6)),
        P("penalty", (0, -26.4), 89, keeper=ROOKIE, sweep=(6.36, 2.5), shot=dict(FForceUp=64.9, FixTimeSpeedUp=19.1, MaxForceUp=212)),
    ]),
    # 3: a league match on a pitch with the advertising boards on the move.
    dict(training=False, score=(0, 0), kit=(2, 5), gk=[0.9, 0.3, 0.6, 1], parts=[
        P("open", (0, -40), 15, keeper=ROOKIE, sweep=(6.37, 2.5), obstacles=[ob("ObstacleBoard", -4, 0, -20, MoveSpeed=2, LimitMove=3, **SLIDE)], shot=dict(FForceUp=64.7, FixTimeSpeedUp=19.2)),
        P("open", (-8, -45), 60, keeper=FAIR, sweep=(7.66, 2.5), obstacles=[ob("ObstaclePost", 4, 0, -22, RotateSpeed=-30, **SPIN)], shot=dict(FForceUp=46.4, FixTimeSpeedUp=30.1)),
        P("free", (8, -60), 84, keeper=ROOKIE, sweep=(6.37, 2.5), wall=[(4.5, -30.7)], shot=dict(FForceUp=64.7, FixTimeSpeedUp=24.8)),
    ]),
    # 4: derby, defenders close down.
    dict(training=False, score=(1, 0), kit=(3, 4), gk=[0.1, 0.1, 0.1, 1], parts=[
        P("open", (-8, -62), 30, keeper=ROOKIE, sweep=(6, 2.8), chasers=[(-18, -44, 1.5, "tackle"), (12, -42, 1.5, "attack")], shot=dict(FForceUp=70, FixTimeSpeedUp=16)),
        P("free", (5, -68), 55, keeper=ROOKIE, sweep=(6.46, 2.8), wall=[(3, -38.8)], shot=dict(FForceUp=63.4, FixTimeSpeedUp=25.5)),
        P("penalty", (0, -26.4), 88, keeper=ROOKIE, sweep=(6.39, 3), shot=dict(FForceUp=64.4, FixTimeSpeedUp=19.3, MaxForceUp=213)),
    ]),
    # 5: training, blinking and swinging bars.
    dict(training=True, kit=(6, 5), gk=[0.3, 0.3, 0.9, 1], parts=[
        P("open", (0, -40), keeper=ROOKIE, sweep=(6.11, 2.8), obstacles=[ob("ObstacleBar", 0, 2.5, -18, OnTime=0.6, OffTime=2, **BLINK)], shot=dict(FForceUp=68.4, FixTimeSpeedUp=16.9)),
        P("open", (6, -50), keeper=ROOKIE, sweep=(6, 2.8), obstacles=[ob("ObstacleBar", 0, 3.5, -20, RotateSpeed=25, LimitRotate=35, **SWING)], shot=dict(FForceUp=70, FixTimeSpeedUp=16)),
        P("free", (-4, -64), keeper=ROOKIE, sweep=(6, 2.8), wall=[(-1.5, -34)], shot=dict(FForceUp=70, FixTimeSpeedUp=22)),
    ]),
    # 6: away at the league leaders.
    dict(training=False, score=(2, 1), kit=(1, 1), gk=[0.95, 0.5, 0.1, 1], parts=[
        P("free", (-6, -64), 60, keeper=ROOKIE, sweep=(6, 3.2), wall=[(-3, -34)], shot=dict(FForceUp=70, FixTimeSpeedUp=22)),
        P("open", (0, -58), 75, keeper=FAIR, sweep=(7.79, 3.2), chasers=[(-16, -40, 2.57, "tackle"), (16, -40, 2.57, "tackle")], shot=dict(FForceUp=44.5, FixTimeSpeedUp=31.2)),
        P("free", (8, -68), 85, keeper=ROOKIE, sweep=(6.79, 3.2), wall=[(5, -39.4)], shot=dict(FForceUp=58.7, FixTimeSpeedUp=27.9)),
    ]),
    # 7: a quarter-final; the home side's posts rise out of the turf.
    dict(training=False, score=(1, 1), kit=(7, 4), gk=[0.2, 0.9, 0.9, 1], parts=[
        P("open", (0, -48), 35, keeper=ROOKIE, sweep=(6.73, 3.2), obstacles=[ob("ObstaclePost", -2, 0, -20, ScaleSpeed=0.4, MaxScale=2, **GROW), ob("ObstaclePost", 3, 0, -24, ScaleSpeed=0.5, MaxScale=2, **GROW)], shot=dict(FForceUp=59.7, FixTimeSpeedUp=22.2)),
        P("free", (6, -66), 62, keeper=ROOKIE, sweep=(7.06, 3.2), wall=[(3, -37.9)], obstacles=[ob("ObstaclePost", -3, 0, -14, RotateSpeed=35, **SPIN)], shot=dict(FForceUp=54.9, FixTimeSpeedUp=30)),
        P("open", (-6, -56), 86, keeper=ROOKIE, sweep=(6.73, 3.2), chasers=[(8, -40, 2.26, "attack")], obstacles=[ob("ObstacleBoard", 0, 0, -16, MoveSpeed=3, LimitMove=6, **SLIDE)], shot=dict(FForceUp=59.7, FixTimeSpeedUp=22.2)),
    ]),
    # 8: a semi-final.
    dict(training=False, score=(1, 0), kit=(5, 4), gk=[0.9, 0.1, 0.1, 1], parts=[
        P("open", (6, -62), 20, sweep=(8.96, 3.5), chasers=[(-14, -46, 3.27, "tackle"), (-18, -40, 3.27, "attack")], shot=dict(FForceUp=27.8, FixTimeSpeedUp=41.1)),
        P("free", (-6, -66), 65, keeper=ROOKIE, sweep=(6.96, 3.5), wall=[(-3.5, -37.7), (-2, -37.7)], shot=dict(FForceUp=56.3, FixTimeSpeedUp=29.2)),
        P("penalty", (0, -26.4), 90, keeper=ROOKIE, sweep=(6.63, 4), shot=dict(FForceUp=61.1, FixTimeSpeedUp=21.3, MaxForceUp=220)),
    ]),
    # 9: training, everything moves.
    dict(training=True, kit=(8, 5), gk=[0.6, 0.2, 0.8, 1], parts=[
        P("open", (0, -50), keeper=ROOKIE, sweep=(6.3, 3.5), obstacles=[ob("ObstacleBoard", -4, 0, -18, MoveSpeed=3.5, LimitMove=6, **SLIDE), ob("ObstacleBar", 0, 4.2, -26, OnTime=1, OffTime=1, StayCollider=False, **BLINK)], shot=dict(FForceUp=65.7, FixTimeSpeedUp=18.5)),
        P("free", (0, -64), keeper=ROOKIE, sweep=(6.3, 3.5), wall=[(0.5, -34.5)], obstacles=[ob("ObstaclePost", 4, 0, -14, RotateSpeed=40, **SPIN)], shot=dict(FForceUp=65.7, FixTimeSpeedUp=24.2)),
        P("open", (-10, -62), keeper=ROOKIE, sweep=(6.51, 3.5), chasers=[(2, -46, 2.71, "tackle")], obstacles=[ob("ObstacleFigure", 3, 0, -16, MoveSpeed=2.5, LimitMove=5, **SLIDE)], shot=dict(FForceUp=62.7, FixTimeSpeedUp=20.3)),
    ]),
    # 10: the cup final's first half.
    dict(training=False, score=(1, 0), kit=(4, 5), gk=[0.1, 0.5, 0.9, 1], parts=[
        P("free", (12, -70), 25, keeper=ROOKIE, sweep=(6.99, 4), wall=[(7, -41.7), (8.5, -41.7)], shot=dict(FForceUp=55.9, FixTimeSpeedUp=29.4)),
        P("open", (-6, -70), 38, keeper=ROOKIE, sweep=(6, 4), chasers=[(-18, -56, 2, "tackle"), (10, -50, 2, "attack")], shot=dict(FForceUp=70, FixTimeSpeedUp=16)),
        P("penalty", (0, -26.4), 45, keeper=ROOKIE, sweep=(6.59, 4.5), shot=dict(FForceUp=61.6, FixTimeSpeedUp=21, MaxForceUp=219)),
    ]),
    # 11: the cup final's second half, a goal down.
    dict(training=False, score=(1, 0), kit=(2, 1), gk=[0.95, 0.95, 0.2, 1], parts=[
        P("open", (0, -56), 52, keeper=FAIR, sweep=(8.08, 4), obstacles=[ob("ObstacleBar", 0, 3.5, -18, RotateSpeed=35, LimitRotate=40, **SWING), ob("ObstaclePost", -5, 0, -28, ScaleSpeed=0.6, MaxScale=2, **GROW), ob("ObstaclePost", 5, 0, -28, ScaleSpeed=0.6, MaxScale=2, **GROW)], shot=dict(FForceUp=40.4, FixTimeSpeedUp=33.7)),
        P("free", (-12, -66), 70, keeper=ROOKIE, sweep=(7.08, 4), wall=[(-7, -37.9), (-5.5, -37.9)], shot=dict(FForceUp=54.7, FixTimeSpeedUp=30.1)),
        P("open", (6, -66), 87, sweep=(9.08, 4), chasers=[(-8, -48, 5.58, "attack"), (14, -44, 5.02, "tackle")], shot=dict(FForceUp=26.2, FixTimeSpeedUp=42.2)),
    ]),
    # 12: the cup final: extra time.
    dict(training=False, score=(2, 0), kit=(0, 5), gk=[0.1, 0.1, 0.1, 1], parts=[
        P("free", (-9, -74), 82, keeper=ROOKIE, sweep=(6.16, 4.4), wall=[(-6, -44.3), (-4.5, -44.3)], shot=dict(FForceUp=67.7, FixTimeSpeedUp=23.2)),
        P("open", (8, -72), 88, keeper=ROOKIE, sweep=(7.16, 4.4), chasers=[(-8, -50, 2.93, "tackle"), (-16, -46, 2.93, "attack")], shot=dict(FForceUp=53.4, FixTimeSpeedUp=25.9)),
        P("penalty", (0, -26.4), 120, keeper=ROOKIE, sweep=(7.16, 5), shot=dict(FForceUp=53.4, FixTimeSpeedUp=25.9, MaxForceUp=238)),
    ]),
    # 13: training at the new club: boards and posts
    dict(training=True, kit=(3, 5), gk=[0.9, 0.6, 0.1, 1], parts=[
        P("open", (-4, -50), keeper=ROOKIE, sweep=(6.78, 3.5), obstacles=[ob("ObstacleBoard", 2, 0, -20, MoveSpeed=3, LimitMove=6, **SLIDE)], shot=dict(FForceUp=58.9, FixTimeSpeedUp=22.6)),
        P("free", (6, -62), keeper=ROOKIE, sweep=(6, 3.5), wall=[(3, -32)], obstacles=[ob("ObstaclePost", -2, 0, -16, RotateSpeed=30, **SPIN)], shot=dict(FForceUp=70, FixTimeSpeedUp=22)),
        P("penalty", (0, -26.4), keeper=ROOKIE, sweep=(6.59, 4), shot=dict(FForceUp=61.6, FixTimeSpeedUp=21, MaxForceUp=219)),
    ]),
    # 14: the league's opening day
    dict(training=False, score=(0, 0), kit=(0, 5), gk=[0.2, 0.2, 0.8, 1], parts=[
        P("open", (6, -64), 12, keeper=FAIR, sweep=(8.66, 3.8), chasers=[(-5.3, -46.7, 3.61, "tackle")], shot=dict(FForceUp=32.1, FixTimeSpeedUp=38.6)),
        P("free", (-8, -66), 58, keeper=FAIR, sweep=(7.46, 3.8), wall=[(-5, -38.6), (-3.5, -38.6)], shot=dict(FForceUp=49.2, FixTimeSpeedUp=32.9)),
        P("penalty", (0, -26.4), 83, keeper=ROOKIE, sweep=(7.2, 4), shot=dict(FForceUp=52.8, FixTimeSpeedUp=26.2, MaxForceUp=239)),
    ]),
    # 15: a rainy night away
    dict(training=False, score=(1, 0), kit=(8, 4), gk=[0.95, 0.9, 0.1, 1], parts=[
        P("free", (10, -70), 20, keeper=FAIR, sweep=(7.54, 3.8), wall=[(6, -42.7), (7.5, -42.7)], obstacles=[ob("ObstacleFigure", -2, 0, -12, MoveSpeed=2.5, LimitMove=4, **SLIDE)], shot=dict(FForceUp=48, FixTimeSpeedUp=33.6)),
        P("open", (-8, -60), 64, keeper=FAIR, sweep=(7.88, 3.8), chasers=[(4.3, -43.8, 3.33, "attack")], obstacles=[ob("ObstaclePost", 0, 0, -20, ScaleSpeed=0.5, MaxScale=2, **GROW)], shot=dict(FForceUp=43.2, FixTimeSpeedUp=32)),
        P("open", (0, -40), 88, keeper=FAIR, sweep=(8.27, 3.8), shot=dict(FForceUp=37.6, FixTimeSpeedUp=35.3)),
    ]),
    # 16: the local derby
    dict(training=False, score=(2, 1), kit=(7, 5), gk=[0.1, 0.8, 0.2, 1], parts=[
        P("open", (-10, -68), 30, sweep=(8.83, 4), chasers=[(-18.2, -48.3, 4.05, "tackle"), (6, -50, 4.05, "attack")], shot=dict(FForceUp=29.7, FixTimeSpeedUp=40)),
        P("free", (0, -60), 71, keeper=ROOKIE, sweep=(7.06, 4), wall=[(-1.5, -31.9), (0, -31.9)], shot=dict(FForceUp=54.9, FixTimeSpeedUp=29.9)),
        P("penalty", (0, -26.4), 90, keeper=ROOKIE, sweep=(7.12, 4.2), shot=dict(FForceUp=54, FixTimeSpeedUp=25.6, MaxForceUp=237)),
    ]),
    # 17: training: swinging bars
    dict(training=True, kit=(6, 4), gk=[0.3, 0.3, 0.9, 1], parts=[
        P("open", (4, -52), keeper=ROOKIE, sweep=(7.25, 4), obstacles=[ob("ObstacleBar", 0, 3.2, -20, RotateSpeed=30, LimitRotate=35, **SWING)], shot=dict(FForceUp=52.2, FixTimeSpeedUp=26.6)),
        P("open", (-6, -46), keeper=FAIR, sweep=(7.68, 4), obstacles=[ob("ObstacleBar", 0, 2.5, -18, OnTime=1, OffTime=1, **BLINK), ob("ObstaclePost", 3, 0, -26, MoveSpeed=2.5, LimitMove=5, **SLIDE)], shot=dict(FForceUp=46.1, FixTimeSpeedUp=30.3)),
        P("free", (-10, -64), keeper=ROOKIE, sweep=(6.8, 4), wall=[(-6, -35.4)], shot=dict(FForceUp=58.6, FixTimeSpeedUp=28)),
    ]),
    # 18: top of the table clash
    dict(training=False, score=(1, 0), kit=(1, 4), gk=[0.9, 0.1, 0.1, 1], parts=[
        P("free", (-12, -72), 17, keeper=FAIR, sweep=(7.79, 4), wall=[(-7, -45.1), (-5.5, -45.1)], obstacles=[ob("ObstaclePost", 2, 0, -14, RotateSpeed=35, **SPIN)], shot=dict(FForceUp=44.4, FixTimeSpeedUp=35.5)),
        P("open", (8, -66), 55, keeper=FAIR, sweep=(7.79, 4), chasers=[(-2, -47.5, 3.43, "tackle")], obstacles=[ob("ObstacleBoard", -2, 0, -18, MoveSpeed=3, LimitMove=5, **SLIDE)], shot=dict(FForceUp=44.4, FixTimeSpeedUp=31.2)),
        P("penalty", (0, -26.4), 79, keeper=FAIR, sweep=(7.79, 4.2), shot=dict(FForceUp=44.4, FixTimeSpeedUp=31.2, MaxForceUp=258)),
    ]),
    # 19: a cup replay
    dict(training=False, score=(0, 0), kit=(5, 5), gk=[0.95, 0.5, 0.1, 1], parts=[
        P("open", (0, -70), 40, sweep=(9.08, 4.2), chasers=[(-10, -51.5, 4.46, "tackle"), (10, -51.5, 4.46, "tackle")], shot=dict(FForceUp=26.2, FixTimeSpeedUp=42.2)),
        P("free", (8, -68), 95, keeper=ROOKIE, sweep=(7.03, 4.2), wall=[(3.5, -39.8), (5, -39.8)], shot=dict(FForceUp=55.3, FixTimeSpeedUp=29.7)),
        P("open", (-6, -48), 118, keeper=FAIR, sweep=(7.88, 4.2), obstacles=[ob("ObstacleFigure", 0, 0, -16, MoveSpeed=3, LimitMove=5, **SLIDE)], shot=dict(FForceUp=43.3, FixTimeSpeedUp=32)),
    ]),
    # 20: ten men, holding on
    dict(training=False, score=(1, 1), kit=(4, 1), gk=[0.2, 0.9, 0.9, 1], parts=[
        P("penalty", (0, -26.4), 24, keeper=FAIR, sweep=(7.96, 4.4), shot=dict(FForceUp=42.1, FixTimeSpeedUp=32.7, MaxForceUp=264)),
        P("open", (-8, -72), 61, sweep=(9.16, 4.2), chasers=[(-16.2, -52.3, 4.53, "attack"), (2.2, -53.7, 4.53, "tackle")], obstacles=[ob("ObstacleBar", 0, 3.5, -22, RotateSpeed=30, LimitRotate=30, **SWING)], shot=dict(FForceUp=25, FixTimeSpeedUp=42.9)),
        P("free", (-6, -70), 89, keeper=FAIR, sweep=(7.96, 4.2), wall=[(-4, -43.4), (-2.5, -43.4), (-1, -43.4)], shot=dict(FForceUp=42.1, FixTimeSpeedUp=36.7)),
    ]),
    # 21: training: the moving maze
    dict(training=True, kit=(2, 5), gk=[0.6, 0.2, 0.8, 1], parts=[
        P("open", (0, -56), keeper=ROOKIE, sweep=(6.92, 4.2), obstacles=[ob("ObstaclePost", -4, 0, -24, ScaleSpeed=0.6, MaxScale=2, **GROW), ob("ObstaclePost", 4, 0, -24, ScaleSpeed=0.6, MaxScale=2, **GROW), ob("ObstacleBoard", 0, 0, -14, MoveSpeed=3, LimitMove=6, **SLIDE)], shot=dict(FForceUp=56.9, FixTimeSpeedUp=23.8)),
        P("free", (10, -66), keeper=FAIR, sweep=(7.45, 4.2), wall=[(5.5, -38.5), (7, -38.5)], obstacles=[ob("ObstaclePost", -1, 0, -14, RotateSpeed=40, **SPIN)], shot=dict(FForceUp=49.4, FixTimeSpeedUp=32.8)),
        P("open", (-10, -60), keeper=FAIR, sweep=(8.65, 4.2), chasers=[(1.3, -42.7, 4.12, "attack")], shot=dict(FForceUp=32.3, FixTimeSpeedUp=38.5)),
    ]),
    # 22: a win to stay in the race
    dict(training=False, score=(2, 2), kit=(6, 5), gk=[0.1, 0.1, 0.1, 1], parts=[
        P("free", (12, -74), 33, keeper=ROOKIE, sweep=(7.13, 4.4), wall=[(6.5, -46), (8, -46)], obstacles=[ob("ObstacleFigure", -2, 0, -12, MoveSpeed=3, LimitMove=4, **SLIDE)], shot=dict(FForceUp=53.9, FixTimeSpeedUp=30.5)),
        P("open", (0, -64), 67, keeper=FAIR, sweep=(8.13, 4.4), chasers=[(-11.3, -46.7, 3.89, "tackle"), (10.2, -45.7, 3.89, "attack")], shot=dict(FForceUp=39.7, FixTimeSpeedUp=34.1)),
        P("penalty", (0, -26.4), 90, keeper=FAIR, sweep=(7.64, 4.6), shot=dict(FForceUp=46.6, FixTimeSpeedUp=29.9, MaxForceUp=253)),
    ]),
    # 23: the title decider away
    dict(training=False, score=(1, 0), kit=(3, 4), gk=[0.95, 0.95, 0.2, 1], parts=[
        P("open", (10, -68), 21, keeper=FAIR, sweep=(8.21, 4.4), chasers=[(-1.3, -50.7, 3.96, "tackle")], obstacles=[ob("ObstacleBar", 0, 4.2, -24, OnTime=1, OffTime=1, StayCollider=False, **BLINK)], shot=dict(FForceUp=38.5, FixTimeSpeedUp=34.8)),
        P("free", (-10, -72), 63, keeper=FAIR, sweep=(8.21, 4.4), wall=[(-7, -45.9), (-5.5, -45.9), (-4, -45.9)], obstacles=[ob("ObstacleBoard", 0, 0, -14, MoveSpeed=3, LimitMove=5, **SLIDE)], shot=dict(FForceUp=38.5, FixTimeSpeedUp=38.6)),
        P("open", (-4, -50), 86, keeper=FAIR, sweep=(8.21, 4.4), obstacles=[ob("ObstaclePost", 0, 0, -22, RotateSpeed=40, **SPIN)], shot=dict(FForceUp=38.5, FixTimeSpeedUp=34.8)),
    ]),
    # 24: the last day of the season
    dict(training=False, score=(2, 1), kit=(0, 4), gk=[0.9, 0.3, 0.6, 1], parts=[
        P("open", (-6, -74), 44, sweep=(9.49, 4.5), chasers=[(-14.2, -54.3, 5.04, "tackle"), (4.2, -55.7, 5.04, "tackle")], shot=dict(FForceUp=20.2, FixTimeSpeedUp=45.7)),
        P("free", (4, -72), 80, keeper=ROOKIE, sweep=(6.29, 4.5), wall=[(2, -42.5), (3.5, -42.5)], shot=dict(FForceUp=65.8, FixTimeSpeedUp=24.2)),
        P("penalty", (0, -26.4), 93, keeper=FAIR, sweep=(8.29, 4.8), shot=dict(FForceUp=37.3, FixTimeSpeedUp=35.5, MaxForceUp=275)),
    ]),
    # 25: training before the cup: everything moves
    dict(training=True, kit=(8, 5), gk=[0.3, 0.9, 0.3, 1], parts=[
        P("open", (6, -58), keeper=FAIR, sweep=(7.78, 4.5), obstacles=[ob("ObstacleBar", 0, 3.5, -18, RotateSpeed=35, LimitRotate=40, **SWING), ob("ObstacleFigure", -3, 0, -28, MoveSpeed=3, LimitMove=5, **SLIDE)], shot=dict(FForceUp=44.6, FixTimeSpeedUp=31.1)),
        P("free", (-8, -68), keeper=FAIR, sweep=(7.78, 4.5), wall=[(-5, -41.1), (-3.5, -41.1)], obstacles=[ob("ObstaclePost", 1, 0, -14, ScaleSpeed=0.6, MaxScale=2, **GROW)], shot=dict(FForceUp=44.6, FixTimeSpeedUp=35.4)),
        P("penalty", (0, -26.4), keeper=ROOKIE, sweep=(7.38, 4.8), shot=dict(FForceUp=50.3, FixTimeSpeedUp=27.7, MaxForceUp=245)),
    ]),
    # 26: the cup's first night
    dict(training=False, score=(0, 0), kit=(1, 1), gk=[0.95, 0.8, 0.1, 1], parts=[
        P("free", (-12, -70), 28, keeper=FAIR, sweep=(8.46, 4.6), wall=[(-8, -44.3), (-6.5, -44.3), (-5, -44.3), (-3.5, -44.3)], obstacles=[ob("ObstaclePost", 0, 0, -14, RotateSpeed=40, **SPIN)], shot=dict(FForceUp=34.9, FixTimeSpeedUp=40.5)),
        P("open", (8, -70), 66, keeper=FAIR, sweep=(8.46, 4.6), chasers=[(-3.3, -52.7, 4.37, "tackle"), (13.1, -48.8, 4.17, "attack")], shot=dict(FForceUp=34.9, FixTimeSpeedUp=36.9)),
        P("open", (-6, -52), 89, keeper=FAIR, sweep=(7.87, 4.6), obstacles=[ob("ObstacleBoard", -2, 0, -20, MoveSpeed=3.5, LimitMove=6, **SLIDE)], shot=dict(FForceUp=43.4, FixTimeSpeedUp=31.9)),
    ]),
    # 27: away in the snow
    dict(training=False, score=(1, 0), kit=(4, 5), gk=[0.1, 0.3, 0.9, 1], parts=[
        P("open", (-10, -72), 35, sweep=(9.75, 4.6), chasers=[(-0.4, -53.2, 5.5, "tackle"), (-15.1, -50.8, 5.5, "attack")], obstacles=[ob("ObstacleFigure", 2, 0, -14, MoveSpeed=3, LimitMove=4, **SLIDE)], shot=dict(FForceUp=16.6, FixTimeSpeedUp=47.8)),
        P("free", (10, -74), 70, keeper=ROOKIE, sweep=(7.17, 4.6), wall=[(4, -46), (5.5, -46), (7, -46)], shot=dict(FForceUp=53.3, FixTimeSpeedUp=30.8)),
        P("penalty", (0, -26.4), 90, keeper=FAIR, sweep=(8.55, 5), shot=dict(FForceUp=33.7, FixTimeSpeedUp=37.6, MaxForceUp=283)),
    ]),
    # 28: the group's last match
    dict(training=False, score=(2, 1), kit=(7, 4), gk=[0.9, 0.1, 0.1, 1], parts=[
        P("open", (0, -72), 18, keeper=FAIR, sweep=(8.63, 4.8), chasers=[(-11.3, -54.7, 4.62, "tackle"), (11.3, -54.7, 4.62, "tackle")], shot=dict(FForceUp=32.5, FixTimeSpeedUp=38.3)),
        P("free", (-6, -72), 60, keeper=FAIR, sweep=(8.63, 4.8), wall=[(-5, -46.6), (-3.5, -46.6), (-2, -46.6), (-0.5, -46.6), (1, -46.6)], obstacles=[ob("ObstacleBoard", 1, 0, -14, MoveSpeed=3.5, LimitMove=5, **SLIDE)], shot=dict(FForceUp=32.5, FixTimeSpeedUp=41.7)),
        P("open", (8, -54), 85, sweep=(10.36, 4.8), obstacles=[ob("ObstacleBar", 0, 3.5, -20, RotateSpeed=35, LimitRotate=35, **SWING), ob("ObstaclePost", -2, 0, -30, MoveSpeed=3, LimitMove=5, **SLIDE)], shot=dict(FForceUp=7.9, FixTimeSpeedUp=53)),
    ]),
    # 29: training: the gauntlet
    dict(training=True, kit=(2, 1), gk=[0.6, 0.6, 0.6, 1], parts=[
        P("open", (-8, -62), keeper=FAIR, sweep=(8.11, 4.8), chasers=[(3.3, -44.7, 4.06, "attack")], obstacles=[ob("ObstaclePost", 2, 0, -22, RotateSpeed=45, **SPIN)], shot=dict(FForceUp=39.9, FixTimeSpeedUp=34)),
        P("free", (0, -70), keeper=ROOKIE, sweep=(6.11, 4.8), wall=[(-1, -40.2), (0.5, -40.2)], obstacles=[ob("ObstacleBar", 0, 4.2, -14, OnTime=1, OffTime=1, StayCollider=False, **BLINK)], shot=dict(FForceUp=68.4, FixTimeSpeedUp=22.9)),
        P("open", (10, -56), keeper=FAIR, sweep=(7.75, 4.8), obstacles=[ob("ObstaclePost", -4, 0, -24, ScaleSpeed=0.7, MaxScale=2, **GROW), ob("ObstaclePost", 4, 0, -24, ScaleSpeed=0.7, MaxScale=2, **GROW)], shot=dict(FForceUp=45, FixTimeSpeedUp=30.9)),
    ]),
    # 30: the round of sixteen
    dict(training=False, score=(1, 1), kit=(5, 4), gk=[0.95, 0.5, 0.1, 1], parts=[
        P("free", (12, -76), 38, keeper=FAIR, sweep=(8.8, 5), wall=[(5.5, -50.9), (7, -50.9), (8.5, -50.9), (10, -50.9), (11.5, -50.9)], obstacles=[ob("ObstacleFigure", -3, 0, -12, MoveSpeed=3.5, LimitMove=4, **SLIDE)], shot=dict(FForceUp=30.2, FixTimeSpeedUp=43)),
        P("open", (-8, -70), 77, sweep=(10, 5), chasers=[(1.6, -51.2, 5.98, "tackle"), (-16.2, -50.3, 5.72, "attack")], shot=dict(FForceUp=13.1, FixTimeSpeedUp=50)),
        P("penalty", (0, -26.4), 120, sweep=(9.72, 5.2), shot=dict(FForceUp=17, FixTimeSpeedUp=47.6, MaxForceUp=321)),
    ]),
    # 31: the quarter-final, first leg
    dict(training=False, score=(0, 0), kit=(3, 5), gk=[0.2, 0.8, 0.3, 1], parts=[
        P("open", (6, -74), 22, keeper=FAIR, sweep=(7.88, 5), chasers=[(-6.5, -58, 4.03, "tackle"), (11.9, -53.1, 4.03, "tackle")], obstacles=[ob("ObstacleBoard", 0, 0, -18, MoveSpeed=4, LimitMove=6, **SLIDE)], shot=dict(FForceUp=43.2, FixTimeSpeedUp=32)),
        P("free", (-8, -74), 57, sweep=(9.84, 5), wall=[(-6, -50.7), (-4.5, -50.7), (-3, -50.7), (-1.5, -50.7), (0, -50.7), (1.5, -50.7)], obstacles=[ob("ObstaclePost", 2, 0, -14, RotateSpeed=45, **SPIN)], shot=dict(FForceUp=15.3, FixTimeSpeedUp=50.8)),
        P("open", (0, -56), 84, sweep=(10.08, 5), obstacles=[ob("ObstacleBar", 0, 2.5, -20, OnTime=0.9, OffTime=0.9, **BLINK), ob("ObstacleFigure", 3, 0, -30, MoveSpeed=3.5, LimitMove=5, **SLIDE)], shot=dict(FForceUp=11.9, FixTimeSpeedUp=50.7)),
    ]),
    # 32: the quarter-final, second leg
    dict(training=False, score=(2, 0), kit=(6, 1), gk=[0.1, 0.1, 0.1, 1], parts=[
        P("open", (-12, -74), 31, sweep=(10.16, 5), chasers=[(-2.4, -55.2, 6.13, "tackle"), (4, -56, 6.13, "attack")], shot=dict(FForceUp=10.7, FixTimeSpeedUp=51.4)),
        P("free", (6, -76), 68, keeper=ROOKIE, sweep=(6.96, 5), wall=[(3, -47.7), (4.5, -47.7), (6, -47.7)], obstacles=[ob("ObstacleBoard", -2, 0, -14, MoveSpeed=4, LimitMove=5, **SLIDE)], shot=dict(FForceUp=56.3, FixTimeSpeedUp=29.2)),
        P("penalty", (0, -26.4), 92, sweep=(10.16, 5.4), shot=dict(FForceUp=10.7, FixTimeSpeedUp=51.4, MaxForceUp=335)),
    ]),
    # 33: training: the keeper's day
    dict(training=True, kit=(0, 5), gk=[0.95, 0.95, 0.95, 1], parts=[
        P("penalty", (0, -26.4), keeper=FAIR, sweep=(8.45, 5.2), shot=dict(FForceUp=35.1, FixTimeSpeedUp=36.8, MaxForceUp=280)),
        P("open", (-6, -60), sweep=(9.65, 5), obstacles=[ob("ObstacleBar", 0, 3.5, -18, RotateSpeed=40, LimitRotate=40, **SWING), ob("ObstaclePost", 3, 0, -28, MoveSpeed=3.5, LimitMove=5, **SLIDE)], shot=dict(FForceUp=18, FixTimeSpeedUp=47)),
        P("free", (10, -70), keeper=ROOKIE, sweep=(6.45, 5), wall=[(5.5, -40.8), (7, -40.8)], obstacles=[ob("ObstacleFigure", -2, 0, -12, MoveSpeed=3.5, LimitMove=4, **SLIDE)], shot=dict(FForceUp=63.6, FixTimeSpeedUp=25.4)),
    ]),
    # 34: the semi-final, away leg
    dict(training=False, score=(1, 0), kit=(8, 4), gk=[0.9, 0.3, 0.1, 1], parts=[
        P("free", (-12, -76), 26, sweep=(10.33, 5.2), wall=[(-8, -53.6), (-6.5, -53.6), (-5, -53.6), (-3.5, -53.6), (-2, -53.6), (-0.5, -53.6)], obstacles=[ob("ObstaclePost", 0, 0, -14, ScaleSpeed=0.7, MaxScale=2, **GROW)], shot=dict(FForceUp=8.3, FixTimeSpeedUp=54.5)),
        P("open", (8, -74), 63, sweep=(9.13, 5.2), chasers=[(-1.6, -55.2, 5.4, "tackle"), (13.1, -52.8, 5.18, "attack")], obstacles=[ob("ObstacleBar", 0, 3.5, -22, RotateSpeed=40, LimitRotate=35, **SWING)], shot=dict(FForceUp=25.4, FixTimeSpeedUp=42.6)),
        P("open", (-4, -58), 88, sweep=(9.13, 5.2), obstacles=[ob("ObstacleBoard", 0, 0, -20, MoveSpeed=4, LimitMove=6, **SLIDE), ob("ObstaclePost", -3, 0, -32, RotateSpeed=45, **SPIN)], shot=dict(FForceUp=25.4, FixTimeSpeedUp=42.6)),
    ]),
    # 35: the semi-final, home leg
    dict(training=False, score=(2, 1), kit=(1, 5), gk=[0.2, 0.9, 0.9, 1], parts=[
        P("open", (0, -76), 36, keeper=FAIR, sweep=(8.68, 5.2), chasers=[(-11.3, -58.7, 4.97, "tackle"), (11.3, -58.7, 4.97, "tackle")], shot=dict(FForceUp=31.8, FixTimeSpeedUp=38.8)),
        P("free", (8, -76), 74, keeper=FAIR, sweep=(8.21, 5.2), wall=[(3.5, -49.9), (5, -49.9), (6.5, -49.9), (8, -49.9)], obstacles=[ob("ObstacleFigure", -2, 0, -12, MoveSpeed=4, LimitMove=4, **SLIDE)], shot=dict(FForceUp=38.5, FixTimeSpeedUp=38.6)),
        P("penalty", (0, -26.4), 90, sweep=(11.21, 5.6), shot=dict(FForceUp=-4.2, FixTimeSpeedUp=60.3, MaxForceUp=369)),
    ]),
    # 36: the continental final
    dict(training=False, score=(1, 1), kit=(4, 4), gk=[0.9, 0.8, 0.1, 1], parts=[
        P("free", (-10, -76), 43, sweep=(11.7, 5.4), wall=[(-7, -56), (-5.5, -56), (-4, -56), (-2.5, -56), (-1, -56), (0.5, -56)], obstacles=[ob("ObstacleBoard", 1, 0, -14, MoveSpeed=4, LimitMove=5, **SLIDE)], shot=dict(FForceUp=-11.2, FixTimeSpeedUp=64.7)),
        P("open", (10, -74), 80, sweep=(9.3, 5.4), chasers=[(0.4, -55.2, 5.56, "tackle"), (-6, -56, 5.56, "attack")], shot=dict(FForceUp=23, FixTimeSpeedUp=44)),
        P("penalty", (0, -26.4), 120, sweep=(11.7, 5.8), shot=dict(FForceUp=-11.2, FixTimeSpeedUp=64.4, MaxForceUp=385)),
    ]),
    # 37: training with the national team
    dict(training=True, kit=(3, 4), gk=[0.1, 0.5, 0.9, 1], parts=[
        P("open", (-10, -66), keeper=FAIR, sweep=(8.78, 5.4), chasers=[(1.3, -48.7, 4.86, "attack")], obstacles=[ob("ObstacleBar", 0, 4.2, -22, OnTime=0.9, OffTime=0.9, StayCollider=False, **BLINK)], shot=dict(FForceUp=30.4, FixTimeSpeedUp=39.7)),
        P("free", (0, -74), keeper=ROOKIE, sweep=(6.78, 5.4), wall=[(-1, -45.4), (0.5, -45.4), (2, -45.4)], obstacles=[ob("ObstaclePost", 0, 0, -14, RotateSpeed=50, **SPIN)], shot=dict(FForceUp=58.9, FixTimeSpeedUp=27.9)),
        P("open", (8, -58), sweep=(9.98, 5.4), obstacles=[ob("ObstacleBoard", 0, 0, -18, MoveSpeed=4.5, LimitMove=6, **SLIDE), ob("ObstaclePost", -4, 0, -30, ScaleSpeed=0.7, MaxScale=2, **GROW)], shot=dict(FForceUp=13.3, FixTimeSpeedUp=49.9)),
    ]),
    # 38: the world finals: group stage
    dict(training=False, score=(0, 0), kit=(7, 5), gk=[0.95, 0.5, 0.1, 1], parts=[
        P("open", (-8, -76), 29, sweep=(9.46, 5.4), chasers=[(1.6, -57.2, 5.96, "tackle"), (-15.2, -55.7, 5.73, "attack")], obstacles=[ob("ObstacleFigure", 2, 0, -14, MoveSpeed=4, LimitMove=4, **SLIDE)], shot=dict(FForceUp=20.6, FixTimeSpeedUp=45.4)),
        P("free", (12, -76), 66, sweep=(8.88, 5.4), wall=[(5, -51), (6.5, -51), (8, -51), (9.5, -51), (11, -51)], shot=dict(FForceUp=29, FixTimeSpeedUp=43.6)),
        P("penalty", (0, -26.4), 88, sweep=(10.66, 6), shot=dict(FForceUp=3.5, FixTimeSpeedUp=55.6, MaxForceUp=352)),
    ]),
    # 39: the world finals: quarter-final
    dict(training=False, score=(1, 0), kit=(6, 4), gk=[0.1, 0.8, 0.2, 1], parts=[
        P("free", (-6, -78), 34, sweep=(10.54, 5.6), wall=[(-6, -55.9), (-4.5, -55.9), (-3, -55.9), (-1.5, -55.9), (0, -55.9), (1.5, -55.9)], obstacles=[ob("ObstacleBoard", 0, 0, -14, MoveSpeed=4.5, LimitMove=5, **SLIDE)], shot=dict(FForceUp=5.3, FixTimeSpeedUp=56)),
        P("open", (6, -76), 71, sweep=(9.55, 5.6), chasers=[(-3.6, -57.2, 6.05, "tackle"), (11.9, -55.1, 6.05, "tackle")], shot=dict(FForceUp=19.5, FixTimeSpeedUp=46.2)),
        P("open", (-8, -60), 87, sweep=(11.95, 5.6), obstacles=[ob("ObstacleBar", 0, 3.5, -20, RotateSpeed=45, LimitRotate=40, **SWING), ob("ObstaclePost", 2, 0, -32, MoveSpeed=4, LimitMove=5, **SLIDE)], shot=dict(FForceUp=-14.7, FixTimeSpeedUp=66.6)),
    ]),
    # 40: the world finals: semi-final
    dict(training=False, score=(2, 1), kit=(0, 1), gk=[0.95, 0.95, 0.2, 1], parts=[
        P("open", (10, -76), 39, sweep=(9.63, 5.8), chasers=[(0.4, -57.2, 6.13, "tackle"), (-4, -58, 6.13, "attack")], shot=dict(FForceUp=18.3, FixTimeSpeedUp=46.9)),
        P("free", (-10, -78), 82, sweep=(9.63, 5.8), wall=[(-8, -54.4), (-6.5, -54.4), (-5, -54.4), (-3.5, -54.4), (-2, -54.4), (-0.5, -54.4)], obstacles=[ob("ObstaclePost", 0, 0, -14, RotateSpeed=50, **SPIN)], shot=dict(FForceUp=18.3, FixTimeSpeedUp=49.2)),
        P("penalty", (0, -26.4), 120, sweep=(12.03, 6), shot=dict(FForceUp=-15.9, FixTimeSpeedUp=67.3, MaxForceUp=396)),
    ]),
    # 41: the world final
    dict(training=False, score=(1, 0), kit=(5, 4), gk=[0.9, 0.1, 0.1, 1], parts=[
        P("free", (8, -78), 23, sweep=(10.91, 6), wall=[(2, -56.6), (3.5, -56.6), (5, -56.6), (6.5, -56.6), (8, -56.6), (9.5, -56.6)], obstacles=[ob("ObstacleFigure", -2, 0, -12, MoveSpeed=4.5, LimitMove=4, **SLIDE)], shot=dict(FForceUp=0, FixTimeSpeedUp=58.9)),
        P("open", (-10, -76), 78, sweep=(9.71, 6), chasers=[(-0.4, -57.2, 6.21, "tackle"), (6, -58, 6.21, "attack")], obstacles=[ob("ObstacleBar", 0, 3.5, -22, RotateSpeed=45, LimitRotate=35, **SWING)], shot=dict(FForceUp=17.1, FixTimeSpeedUp=47.6)),
        P("penalty", (0, -26.4), 120, sweep=(12.11, 6.4), shot=dict(FForceUp=-17.1, FixTimeSpeedUp=68, MaxForceUp=399)),
    ]),
]


# The camera stands 20 behind the ball at this height, on the line from the goal centre through
# the ball, and looks at the point of that line halfway between the ball and the goal, so the
# ball sits low in the middle of the view with the goal mouth above it.
CAM_BACK = 20
CAM_HEIGHT = 9
CAM_LERP = 0.08  # the follow camera's share of the way per physics tick (the Part template's)


def shooting_area(part):
    """Centre z and depth of the part's shooting area: set pieces start inside it; open play
    starts short of it unless the ball is placed nearer the goal."""
    bz = part["ball"][1]
    if part["kind"] != "open":
        return bz, 6
    return min(-30.0, bz + 13), 14


def starts_armed(part):
    area_z, depth = shooting_area(part)
    return abs(part["ball"][1] - area_z) <= depth / 2


def camera_setup(part):
    bx, bz = part["ball"]
    d = max(abs(bz), 1.0)
    m = min((d + CAM_BACK) / d, 1.8)  # camera x over ball x
    # The smooth follow scales the blended x each tick, so it settles where
    # x = Xoffset * (x + CAM_LERP * (ball - x)): this Xoffset settles it at m times the ball's x.
    xoffset = m / (CAM_LERP + (1 - CAM_LERP) * m)
    pos = [round(bx * m, 3), CAM_HEIGHT, bz - CAM_BACK]
    look = [round(bx * 0.5, 3), 0, round(bz * 0.5, 3)]
    return {"position": pos, "rotation": look_rotation(pos, look), "Xoffset": round(xoffset, 5), "look": look}


def striker_spot(part):
    """Where the player's figure stands at the start: behind the ball on the line from the goal,
    with a run-up's distance more on a penalty (the PlayerFigure fields' defaults)."""
    bx, bz = part["ball"]
    d = math.hypot(bx, bz) or 1.0
    back = 1.5 + (3.6 if part["kind"] == "penalty" else 0)
    ux, uz = -bx / d, -bz / d  # toward the goal
    return [round(bx - ux * back - uz * 1.5, 3), 0, round(bz - uz * back + ux * 1.5, 3)]


def part_entity(level_no, index, part, training):
    bx, bz = part["ball"]
    kind = part["kind"]
    ball_fields = {"penalty": kind == "penalty", "freeKick": kind == "free"}
    ball_fields.update(part["shot"])
    area_z, area_depth = shooting_area(part)
    cam = camera_setup(part)
    children = [
        {"name": "Ball", "position": [bx, 0.5, bz], "behaviours": [{"type": "BallMainManager", "fields": ball_fields}]},
        {"name": "CamHelper", "position": [bx, 1, bz]},
        {"name": "ShootArea", "position": [0, 1, area_z], "collider": box_collider((120, 4, area_depth), trigger=True)},
        {"name": "Main Camera", "position": cam["position"], "rotation": cam["rotation"],
         "behaviours": [{"type": "CameraHandler", "fields": {"Xoffset": cam["Xoffset"]}}]},
        {"name": "LookPoint", "position": cam["look"]},
        {"name": "Striker", "position": striker_spot(part), "rotation": [0, round(math.degrees(math.atan2(-bx, -bz)), 2), 0]},
        {"name": "FinalCamPos", "position": [bx * 0.3, 6.5, min(-20.0, bz + 30)]},
        {"name": "AimTarget", "behaviours": [{"type": "TargetMove", "fields": {
            "LimitMove": part["sweep"][0], "MoveSpeed": part["sweep"][1]}}]},
    ]
    if part["keeper"]:
        children.append({"name": "Goalkeeper", "behaviours": [{"type": "AiGkHandler", "fields": part["keeper"]}]})
    for i, w in enumerate(part["wall"]):
        children.append({"template": "DefenceZone", "name": "Wall%d" % i, "position": [w[0], 0, w[1]],
                         "behaviours": [{"type": "AIHandler", "fields": {"wallDefence": True}}]})
    for i, c in enumerate(part["chasers"]):
        x, z, speed, mode = c
        # A chaser wakes when the ball comes within reach of it.
        children.append({"template": "DefenceZone", "name": "Chaser%d" % i, "position": [x, 0, z],
                         "collider": {"size": [24, 10, 24], "center": [0, 5, -4]},
                         "behaviours": [{"type": "AIHandler", "fields": {
                             "speed": speed * 0.8, "tackleMode": mode == "tackle", "attackMode": mode == "attack"}}]})
    for i, (template, x, y, z, fields) in enumerate(part["obstacles"]):
        children.append({"template": template, "name": "Obstacle%d" % i, "position": [x, y, z],
                         "behaviours": [{"type": "ObstacleManager", "fields": fields}]})
    return {"template": "Part", "name": "Part%d" % (index + 1), "children": children}


def score_lines(level):
    """(them, us) at the start of each part: the level's start score, then one more for the
    player after each part."""
    them, us = (0, 0) if level["training"] else level.get("score", (0, 0))
    return [(them, us + i) for i in range(len(level["parts"]))]


def what_to_do(part):
    if part["caption"]:
        return part["caption"]
    if part["kind"] == "penalty":
        return "Penalty! Press to stop the aim, release to shoot"
    if part["kind"] == "free":
        return "Free kick: press to stop the aim, hold longer to lift it over the wall"
    if starts_armed(part):
        return "Press to stop the aim, hold to lift the shot, release to shoot"
    return "Tap to dribble into the box, then press and release to shoot"


def caption_for(part, training, score):
    if training:
        return "Training: " + what_to_do(part)
    them, us = score
    if us < them:
        state = "%d down" % (them - us) if them - us > 1 else "One down"
    elif us > them:
        state = "%d up" % (us - them) if us - them > 1 else "One up"
    else:
        state = "All square"
    return "%d' %s. %s" % (part["minute"], state.capitalize(), what_to_do(part))


def ability_of(number, level):
    """The Force and Cut levels a level is meant to be won with: one more every three levels up to
    12, then one more every five, as the upgrades grow dearer, reaching the top (9) at level 38."""
    if "ability" in level:
        return level["ability"]
    return min(9, (number - 1) // 3 if number <= 12 else 4 + (number - 13) // 5)


def find(entity, name):
    for c in entity.get("children", []):
        if c.get("name") == name:
            return c
    raise KeyError(name)


def level_scene(number, level):
    name = "%02d" % number
    training = level["training"]
    parts = level["parts"]
    shirt, shorts = level["kit"]
    scores = score_lines(level)
    for i, p in enumerate(parts):
        if p["minute"] is None and not training:
            raise SystemExit("level %d part %d: a competition part needs its match minute" % (number, i + 1))
        if p["minute"] is None:  # a training session's clock: five minutes a part
            p["minute"] = 5 * i
    entities = [
        {"name": "SceneHandler", "behaviours": [{"type": "SceneHandler", "fields": {
            "training": training, "AiShirt": shirt, "AiShorts": shorts,
            "GKKit": "GKKit", "AiShirtMat": "AiShirt", "AiShortsMat": "AiShorts", "GKColor": level["gk"],
            "Part": ["Part%d" % (i + 1) for i in range(len(parts))], "Victory": "Victory",
            "SfxViewers": "SfxViewers", "SfxTraining": "SfxTraining",
            "result": [{"team1": sc[0], "team2": sc[1], "time": p["minute"] * 60.0} for p, sc in zip(parts, scores)],
        }}]},
        {"template": "Stadium", "name": "Stadium"},
        level_ui(len(parts)),
        captions_manager(len(parts)),
        victory(),
        {"name": "Sun", "position": [30, 60, -40]},
    ]
    captions = find(entities[2], "Captions")
    for i, p in enumerate(parts):
        find(captions, "Pos%d" % i)["widget"]["text"] = caption_for(p, training, scores[i])
    for i, p in enumerate(parts):
        entities.append(part_entity(number, i, p, training))
    ability = ability_of(number, level)
    return {"scene": name, "meta": {"forceLevel": ability, "cutLevel": ability}, "render": {"fog": True, "fogStart": 160, "fogEnd": 420, "fogColor": [0.62, 0.75, 0.9, 1],
                                      "ambient": [0.55, 0.55, 0.6, 1]},
            "gravity": [0, -23.5, 0], "entities": entities}


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    write(os.path.join(CONTENT, "templates", "level.json"),
          {"templates": {"Stadium": stadium(), "Part": part_template(), "PlayerFigure": player_figure()}})
    scenes = [{"name": "01-LoadingScene", "file": "scenes/01-LoadingScene.json"}]
    for n, level in enumerate(LEVELS, start=1):
        write(os.path.join(CONTENT, "scenes", "%02d.json" % n), level_scene(n, level))
        scenes.append({"name": "%02d" % n, "file": "scenes/%02d.json" % n})
    import make_menu  # the menu's map has a button for every level
    make_menu.main()
    scenes.append({"name": "Menu", "file": "scenes/Menu.json"})
    scenes.append({"name": "Tournament", "file": "scenes/Tournament.json"})  # written by make_tournament.py
    write(os.path.join(CONTENT, "scenes.json"), {"scenes": scenes})


if __name__ == "__main__":
    main()
