#!/usr/bin/env python3
"""Writes the Tournament content: the part pools and the scene "Tournament".

    python3 tools/make_tournament.py
It rewrites content/templates/tournament.json and content/scenes/Tournament.json. The scene list
entry is written by make_levels.py. Parts are built with the level tool's part builder, so they
play exactly like the parts of the levels.

A run draws its part from the pool of the band that holds its goal count; the bands cover every
count from 0 up with no gap, the last one open-ended, so every goal count has a part to load.
"""

import json
import os

from make_levels import (CONTENT, FORCES, CUTS, PALETTE, P, ob, SLIDE, SPIN, SWING, GROW, BLINK,
                         captions_manager, miss_captions, part_entity, text, panel, victory, write)
import ui_panels

INT_MAX = 2147483647

# Easy: short open play, penalties, free kicks over small walls.
EASY = [
    P("open", (0, -36), sweep=(6, 2)),
    P("penalty", (0, -26.4), sweep=(6, 2.5)),
    P("open", (-6, -40), sweep=(6, 2.5)),
    P("free", (0, -52), sweep=(6.5, 2.5), wall=[(-1, -38), (0.5, -38)]),
    P("open", (6, -44), sweep=(6.5, 2.5)),
    P("penalty", (0, -26.4), sweep=(7, 3)),
    P("free", (-5, -56), sweep=(6.5, 2.5), wall=[(-3, -40), (-1.5, -40)]),
    P("open", (0, -48), sweep=(7, 2.5), obstacles=[ob("ObstaclePost", 0, 0, -24, RotateSpeed=25, **SPIN)]),
]

# Medium: bigger walls, one chaser, one moving obstacle, a faster sweep.
MEDIUM = [
    P("free", (-6, -62), sweep=(7, 3), wall=[(-3, -40), (-1.5, -40), (0, -40)]),
    P("open", (0, -58), sweep=(7, 3), chasers=[(7, -44, 4.5, "tackle")]),
    P("penalty", (0, -26.4), sweep=(8, 3.5)),
    P("open", (0, -46), sweep=(7, 3), obstacles=[ob("ObstacleBoard", 0, 0, -20, MoveSpeed=2.5, LimitMove=6, **SLIDE)]),
    P("free", (7, -64), sweep=(7, 3.2), wall=[(1, -42), (2.5, -42), (4, -42)]),
    P("open", (0, -44), sweep=(7, 3.2), obstacles=[ob("ObstacleBar", 0, 2.5, -18, OnTime=1.2, OffTime=0.8, **BLINK)]),
    P("open", (-8, -60), sweep=(7, 3.2), chasers=[(-3, -48, 5.0, "attack")]),
    P("free", (0, -60), sweep=(7, 3), wall=[(-2, -42), (-0.5, -42), (1, -42)],
      obstacles=[ob("ObstaclePost", 0, 0, -16, RotateSpeed=30, **SPIN)]),
]

# Hard: full walls with obstacles behind, two chasers, long dribbles, quick sweeps.
HARD = [
    P("free", (5, -70), sweep=(7.5, 3.6), wall=[(0, -48), (1.5, -48), (3, -48), (4.5, -48)],
      obstacles=[ob("ObstacleBoard", 0, 0, -14, MoveSpeed=2.5, LimitMove=5, **SLIDE)]),
    P("open", (-10, -72), sweep=(7.5, 3.6), chasers=[(-4, -55, 5.5, "tackle"), (6, -52, 5.0, "attack")]),
    P("penalty", (0, -26.4), sweep=(9, 4.5)),
    P("open", (6, -50), sweep=(7.5, 3.6), obstacles=[ob("ObstacleBar", 0, 3.5, -20, RotateSpeed=25, LimitRotate=35, **SWING),
                                                            ob("ObstaclePost", 2, 0, -30, MoveSpeed=2.5, LimitMove=5, **SLIDE)]),
    P("free", (-4, -66), sweep=(8, 3.8), wall=[(-4, -44), (-2.5, -44), (-1, -44), (0.5, -44)],
      obstacles=[ob("ObstaclePost", 0, 0, -14, RotateSpeed=40, **SPIN)]),
    P("open", (-8, -45), sweep=(8, 3.8), obstacles=[ob("ObstaclePost", -3, 0, -25, RotateSpeed=30, **SPIN),
                                                             ob("ObstaclePost", 4, 0, -22, ScaleSpeed=0.5, MaxScale=2, **GROW)]),
    P("open", (8, -68), sweep=(8, 4), chasers=[(-2, -56, 5.0, "tackle")],
      obstacles=[ob("ObstacleFigure", -3, 0, -14, MoveSpeed=2, LimitMove=4, **SLIDE)]),
    P("free", (-8, -72), sweep=(8, 4), wall=[(-5, -50), (-3.5, -50), (-2, -50), (-0.5, -50), (1, -50)]),
]

POOLS = [("TourEasy", EASY), ("TourMedium", MEDIUM), ("TourHard", HARD)]

# (first goal count, last goal count, difficulty): no gap, the last band open-ended.
BANDS = [(0, 4, 1), (5, 11, 2), (12, INT_MAX, 3)]

CAPTIONS = ["Tournament: score to start your run"] + ["%d in a row: keep it going" % n for n in range(1, 10)]


def pool_templates():
    templates = {}
    for prefix, parts in POOLS:
        for i, p in enumerate(parts):
            t = part_entity(0, i, p, False)
            del t["name"]
            templates["%s%d" % (prefix, i + 1)] = t
    return templates


def tournament_ui():
    C = ui_panels.C
    goals = panel("Goals", (250, 30, 220, 90), (0.05, 0.08, 0.2, 0.85), children=[
        text("Label", (10, 0, 110, 90), "Goals", 30), text("GoalNumber", (120, 0, 90, 90), "0", 56)])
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
    ] + miss_captions()
      + [text("Pos%d" % i, (40, 220, 640, 120), c, 44, active=False, hide_after=2.0) for i, c in enumerate(CAPTIONS)]}
    pause = ui_panels.run_panel("PanelGoHome", "Paused", "TourPus", [
        ("Resume", "Resume", "BtnGoHomeCancel", {"color": ui_panels.GREY}),
        ("Restart", "Restart", "RestartTour", {"color": (0.1, 0.3, 0.7, 1)}),
        ("Leave", "Leave", "SendScoreAndReturnHome", {"color": ui_panels.RED})])
    record = ui_panels.run_panel("Panelsessionrecord", "Run over", "Tour", [
        ("Menu", "Menu", "SendScoreAndReturnHome", {"color": ui_panels.GREY}),
        ("Again", "Play again", "RestartTour", {})])
    children = ([goals, clock, ui_panels.monitor(), coin, heart, captions, ui_panels.anti_tap(), ui_panels.pause_button("BtnPause"),
                 ui_panels.continue_panel()] + ui_panels.shops() + [pause, record, ui_panels.loading()]
                + ui_panels.connection_parts())
    fields = {"timer": C + "Clock/timer", "GoalNumber": C + "Goals/GoalNumber",
              "Colors": PALETTE, "forces": FORCES, "cuts": CUTS}
    fields.update(ui_panels.level_fields())
    fields.update(ui_panels.run_fields("PanelGoHome", "TourPus"))
    fields.update(ui_panels.run_fields("Panelsessionrecord", "Tour"))
    fields["Panelsessionrecord"] = C + "Panelsessionrecord"
    for unused in ("PanelFinalLevelTrain", "PanelFinalLevelComp", "team1resultF", "team2resultF", "trainResultF",
                   "RewardComp", "RewardTrain"):
        fields.pop(unused, None)
    return {"name": "CanvasMenu", "widget": {"kind": "canvas"},
            "behaviours": [{"type": "UiHandler", "fields": fields}], "children": children}


def tournament_scene():
    loader = {"name": "Tournament", "behaviours": [{"type": "Tournament", "fields": {
        "EasyParts": ["TourEasy%d" % (i + 1) for i in range(len(EASY))],
        "MediumParts": ["TourMedium%d" % (i + 1) for i in range(len(MEDIUM))],
        "HardParts": ["TourHard%d" % (i + 1) for i in range(len(HARD))],
        "TourHandeler": [{"StartLevel": a, "EndLevel": b, "difficulti": d} for a, b, d in BANDS],
    }}]}
    base = "CanvasMenu/Captions/"
    uids = captions_manager(len(CAPTIONS))
    uids["behaviours"][0]["fields"]["CompPos"] = [base + "Pos%d" % i for i in range(len(CAPTIONS))]
    uids["behaviours"][0]["fields"]["TrainPos"] = [base + "Pos%d" % i for i in range(len(CAPTIONS))]
    entities = [
        {"name": "SceneHandler", "behaviours": [{"type": "SceneHandler", "fields": {
            "training": False, "AiShirt": 5, "AiShorts": 5, "GKKit": "GKKit", "AiShirtMat": "AiShirt",
            "AiShortsMat": "AiShorts", "GKColor": [0.95, 0.5, 0.1, 1], "Part": [], "Victory": "Victory",
            "SfxViewers": "SfxViewers", "SfxTraining": "SfxTraining", "result": []}}]},
        {"template": "Stadium", "name": "Stadium"},
        tournament_ui(),
        uids,
        victory(),
        {"name": "Sun", "position": [30, 60, -40]},
        loader,
    ]
    return {"scene": "Tournament",
            "render": {"fog": True, "fogStart": 160, "fogEnd": 420, "fogColor": [0.62, 0.75, 0.9, 1],
                       "ambient": [0.55, 0.55, 0.6, 1]},
            "gravity": [0, -23.5, 0], "entities": entities}


def main():
    write(os.path.join(CONTENT, "templates", "tournament.json"), {"templates": pool_templates()})
    write(os.path.join(CONTENT, "scenes", "Tournament.json"), tournament_scene())


if __name__ == "__main__":
    main()
