"""Pieces every scene generator places for the extras (prefabs from make_extras.py):

    gate_panel()                 the scene's one grown-up question panel (put it in once)
    gated(path, bindings)        a button's components that ask first, then run `bindings`
                                 (the panel is the scene's root "GrownUpGate")
    voice_prompt(clip, tap=...)  the screen's voice line and its hand (canvas units)
"""

GATE_PANEL = "GrownUpGate"


def gate_panel():
    return {"prefab": "shell_grown_up_gate", "name": GATE_PANEL}


def gated(path, bindings, before=()):
    """The Button and the GrownUpGate of the button at `path`: a click (after the `before`
    bindings, e.g. its click sound) asks the question; a right answer runs `bindings`."""
    ask = {"target": path, "component": "GrownUpGate", "method": "Ask"}
    return [{"type": "Button", "onClick": list(before) + [ask]},
            {"type": "GrownUpGate", "OnPassed": list(bindings)}]


# Where the fingertip is on shared/hand (110x130), from the picture's centre.
FINGERTIP = (-17, 63)


def voice_prompt(clip, tap=None, drag=None, **fields):
    """The screen's prompt: `clip` said after a moment, with a hand that taps at `tap` or
    drags its fingertip from drag[0] to drag[1] (canvas units from the centre of the
    540x960 screen); no hand without either (the screen shows its own)."""
    prompt = {"type": "VoicePrompt", "clip": clip}
    way = [tap, tap] if tap is not None else list(drag) if drag is not None else None
    if way is not None:
        at = [[p[0] - FINGERTIP[0], p[1] - FINGERTIP[1]] for p in way]
        prompt.update({"Hand": "VoicePrompt/Hand", "from": at[0], "to": at[1]})
    prompt.update(fields)
    return {"prefab": "shell_voice_prompt", "name": "VoicePrompt", "components": [prompt]}
