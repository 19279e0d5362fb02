"""What the level line's screens share to feel alive: the character's reaction to a stage's
end (a hop, a happy face and a giggle or a short line), the celebration (bursts of particles
and a cheer), and the screen's music. make_levels.py, make_minigames.py and the other level
generators import it; it writes the reaction's animation controller, "character_react".

A scene puts its character's pictures under a holder made by `character()`, whose child
"Happy" is the closed happy eyes shown while it reacts, and raises `celebrate(...)` (a list
of bindings) from the controller's hooks (SpaObj.OnSpongeDone, CardsObj.OnGameDone, ...).
"""
import json
import os

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")

# The reactions, by clip: the line said (a giggle or a short, friendly voice line) and when,
# after the hop has begun: a giggle after a stage's short cheer, a line after a finished
# look's jingle. None of them is needed to understand a screen. The "Still" ones keep the
# holder in place (a braid being worked on, decorations stuck on it, must not jump).
REACTIONS = {
    "Giggle": ("giggle_1", 0.65, True),
    "Giggle2": ("giggle_2", 0.65, True),
    "SoSoft": ("vo_so_soft", 1.3, True),
    "SoShiny": ("vo_so_shiny", 1.3, True),
    "SoPretty": ("vo_so_pretty", 1.3, True),
    "LoveIt": ("vo_i_love_it", 1.3, True),
    "GiggleStill": ("giggle_2", 0.35, False),
    "SoPrettyStill": ("vo_so_pretty", 1.3, False),
    # the happy face alone: the character's own line comes from her CharacterCheer
    "HappyStill": (None, 0, False),
}
# The cheers, by clip of the "Cheer" object's controller ("cheer_calls"): what is heard and
# when. A short one at a stage's end, a jingle with it for a finished look (the character
# then says her line), and for a mini-game's end the jingle and "You did it!".
CHEERS = {
    "Yay": [(0, "vo_yay")],
    "Hooray": [(0, "vo_hooray")],
    "Jingle": [(0, "cheer_1")],
    "Jingle2": [(0, "cheer_2")],
    "Finish": [(0, "cheer_1"), (1.4, "vo_you_did_it")],
    "Finish2": [(0, "cheer_2"), (1.4, "vo_you_did_it")],
    "Sparkle": [(0, "sparkle_1")],
    "TryAgain": [(0.3, "vo_try_again")],
}
HOP = 0.22      # world units up at the hop's top
HAPPY = 0.95    # seconds the happy eyes show


def reaction_controller():
    """Idle (nothing) and one clip per reaction: two hops, the happy eyes, then the line."""
    hop = [[0, [0, 0, 0]], [0.14, [0, HOP, 0]], [0.3, [0, 0, 0]], [0.42, [0, HOP * 0.45, 0]],
           [0.56, [0, 0, 0]]]
    clips = {"Idle": {"length": 0.05, "loop": False, "tracks": []}}
    for name, (line, at, hops) in REACTIONS.items():
        tracks = [{"path": "Happy", "property": "active", "keys": [[0, True], [HAPPY, False]]}]
        if hops:
            tracks.insert(0, {"path": "", "property": "position", "keys": hop})
        clips[name] = {"length": max(HAPPY, at) + 0.05, "loop": False, "tracks": tracks,
                       "events": [{"time": at, "method": "PlayOneShot", "arg": line}] if line else []}
    write_controller("character_react", clips)
    calls = {"Idle": {"length": 0.05, "loop": False, "tracks": []}}
    for name, lines in CHEERS.items():
        calls[name] = {"length": max(t for t, _ in lines) + 0.05, "loop": False, "tracks": [],
                       "events": [{"time": t, "method": "PlayOneShot", "arg": clip}
                                  for t, clip in lines]}
    write_controller("cheer_calls", calls)


def write_controller(name, clips):
    with open(os.path.join(CONTENT, "animations", name + ".json"), "w") as f:
        f.write(json.dumps({"default": "Idle", "clips": clips}, indent=1) + "\n")


def character(name, children, at=(0, 0), **extra):
    """The holder that hops: its pictures as children, "Happy" among them, and the source of
    its voice. It stands at `at`; the hop moves it from there and back."""
    return {"name": name, "position": [round(at[0], 3), round(at[1], 3)], **extra,
            "components": [{"type": "Animation", "controller": "character_react"},
                           {"type": "SoundSource"}],
            "children": list(children)}


def burst(name, at, direction=90, spread=70, speed=6.0, count=40, pic="shared/confetti",
          colours=([1, 0.55, 0.75, 1], [0.6, 0.5, 1, 0]), size=0.16, gravity=6.0, order=40,
          seed=1):
    """A one-shot burst of particles, played by a binding."""
    return {"name": name, "position": [round(at[0], 3), round(at[1], 3)], "components": [{
        "type": "Particles", "burst": count, "rate": 0, "duration": 0.3, "lifetime": 1.6,
        "speed": speed, "direction": direction, "spread": spread, "radius": 0.25,
        "gravity": gravity, "startSize": size, "endSize": size * 0.6, "startColor": colours[0],
        "endColor": colours[1], "sprite": pic, "order": order, "seed": seed}]}


def bursts(at, width, height, seed=1):
    """The celebration's three bursts around a point: confetti from both sides, stars from
    above, on the shared page every screen loads."""
    x, y = at
    return {"name": "Bursts", "children": [
        burst("Left", (x - width / 2, y - height / 2), 62, 40, 8.5, 40, seed=seed),
        burst("Right", (x + width / 2, y - height / 2), 118, 40, 8.5, 40,
              colours=([0.5, 0.8, 1, 1], [1, 0.9, 0.3, 0]), seed=seed + 1),
        burst("Stars", (x, y + height / 2), -90, 120, 2.6, 18, "shared/star",
              ([1, 1, 1, 1], [1, 1, 1, 0]), 0.3, 1.5, seed=seed + 2)]}


def cheer_source():
    """The object that cheers: its controller ("cheer_calls") says the cheer's lines in turn."""
    return {"name": "Cheer", "components": [{"type": "Animation", "controller": "cheer_calls"},
                                            {"type": "SoundSource"}]}


def music(clip, volume=0.55):
    """The screen's music: a loop that starts with the scene and ends with it."""
    return {"name": "Music", "components": [{"type": "SoundSource", "clip": clip, "loop": True,
                                             "playOnAwake": True, "volume": volume}]}


def bind(target, component, method, arg=None):
    b = {"target": target, "component": component, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def celebrate(cheer, holder=None, reaction="Giggle", bursts_at="Bursts"):
    """The bindings of one celebration: the bursts, the cheer (a clip of CHEERS) and, with a
    holder, the character's reaction."""
    assert cheer in CHEERS and (holder is None or reaction in REACTIONS)
    out = [bind(bursts_at + "/" + b, "Particles", "Play") for b in ("Left", "Right", "Stars")]
    out.append(bind("Cheer", "Animation", "PlayClip", cheer))
    if holder:
        out.append(bind(holder, "Animation", "PlayClip", reaction))
    return out


def react(holder, reaction="Giggle"):
    """A reaction without the celebration (a small success)."""
    assert reaction in REACTIONS
    return [bind(holder, "Animation", "PlayClip", reaction)]


def say(cheer):
    """A cheer alone (no character, no bursts)."""
    assert cheer in CHEERS
    return [bind("Cheer", "Animation", "PlayClip", cheer)]
