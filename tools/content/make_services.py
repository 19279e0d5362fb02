#!/usr/bin/env python3
"""Writes the services' pieces: their art (content/art/services/), their prefabs
(content/prefabs/services_*.json) and the developer scene "AdTest".

The pieces go into other scenes through those scenes' generators (make_salon_scenes.py for
"menu", "Launch" and "LoadingScene", make_hair_washing.py for "HairWashing"), each as an
instance of one of these prefabs:
  services_offline_popup   NoInternetPopup over its own canvas (popup, Retry)
  services_rate_panel      RateUs and its panel (store button, close)
  services_promo_card      SelfCrossPromotionHandler with PromoImage, PlayBtn and OkBtn
  services_preloader       SelfCrossPromotionHandler that only fills the cache
  services_native_ad       LoadScreenWithNativeAd_LR's slot
  services_analytics       StartAnalytics
  services_mrec_panel      HideBannerScript's panel (MREC frame, close button)
Rerun after editing: python3 tools/content/make_services.py
"""
import importlib.util
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "..", "content")

_spec = importlib.util.spec_from_file_location("make_art", os.path.join(CONTENT, "art", "make_art.py"))
art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(art)

PLUM = "#5a3e6b"
WHITE = "#ffffff"
FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


# ==== art ====================================================================================

def draw_art():
    g, noline, circle, rect, path = art.g, art.noline, art.circle, art.rect, art.path
    # No connection: the wifi fan in grey with a coral slash.
    arcs = "".join(path(f"M{70 - r},{96 - r * 0.55} Q70,{96 - r * 1.25} {70 + r},{96 - r * 0.55}",
                        "none", 'stroke="#b8a6c9" stroke-width="12"') for r in (26, 48, 70))
    art.save("services/wifi_off", 140, 120, noline(arcs) + g(circle(70, 100, 10, "#b8a6c9"))
             + g(path("M22,14 L118,110", "none", f'stroke="{art.CORAL}" stroke-width="14"')))
    # The promotion card: a frame ring drawn over the picture, and the picture shown before any.
    art.save("services/promo_frame", 140, 140,
             g(rect(6, 6, 128, 128, 30, "none", f'stroke="{PLUM}" stroke-width="8"'))
             + noline(rect(12, 12, 116, 116, 24, "none", 'stroke="#ffffff" stroke-width="4"')))
    art.save("services/promo_placeholder", 120, 120,
             noline(rect(0, 0, 120, 120, 26, art.PURPLE_L))
             + g(rect(30, 50, 60, 44, 8, art.PINK) + rect(24, 38, 72, 16, 6, art.PINK_D)
                 + path("M60,38 L60,94", "none", 'stroke="#ffd84d" stroke-width="8"')
                 + path("M60,38 C44,18 30,30 44,38 M60,38 C76,18 90,30 76,38", "none")))
    art.save("services/badge_new", 70, 34, g(rect(3, 3, 64, 28, 14, art.CORAL), 'stroke-width="3"'))
    art.round_button("services/btn_share", 100, art.SKY, art.SKY_D, g(
        path("M34,50 L66,30 M34,50 L66,70", "none", 'stroke="#ffffff" stroke-width="7"')
        + circle(32, 50, 11, WHITE) + circle(68, 28, 11, WHITE) + circle(68, 72, 11, WHITE)))
    # The medium rectangle's place (300x250 on the screen) and a native ad's slot.
    art.save("services/mrec_frame", 320, 270, noline(rect(0, 0, 320, 270, 22, "#fff3f8"))
             + g(rect(6, 6, 308, 258, 18, "none", 'stroke-dasharray="16 10"')))
    art.save("services/native_ad", 460, 150, noline(rect(4, 12, 452, 134, 28, "#cdb3ef"))
             + g(rect(4, 4, 452, 134, 28, WHITE))
             + noline(rect(22, 22, 98, 98, 20, art.SKY_L) + rect(140, 34, 200, 18, 9, art.PURPLE_L)
                      + rect(140, 66, 260, 14, 7, "#efe6fb") + rect(140, 92, 180, 14, 7, "#efe6fb")))
    stripes = "".join(rect(x, 0, 36, 960, 0, "#e9f6ff") for x in range(0, 540, 72))
    art.save("services/test_bg", 540, 960, noline(rect(0, 0, 540, 960, 0, "#f4fbff") + stripes))


# ==== scene pieces ===========================================================================

def ui(name, size, pos, comps=(), children=(), active=True, anchors=None, anchor=None):
    r = {"type": "UiRect", "size": list(size), "anchoredPosition": list(pos)}
    if anchors:
        r = dict({"type": "UiRect"}, **anchors)
    elif anchor:
        r["anchorMin"] = r["anchorMax"] = list(anchor)
    o = {"name": name, "components": [r] + list(comps)}
    if not active:
        o["active"] = False
    if children:
        o["children"] = list(children)
    return o


def image(sprite, raycast=True, **extra):
    i = {"type": "Image", "sprite": sprite}
    if not raycast:
        i["raycastTarget"] = False
    i.update(extra)
    return i


def text(name, value, size, pos, fsize, color=PLUM):
    return ui(name, size, pos, [{"type": "Text", "text": value, "size": fsize, "color": color}])


def bind(target, component, method, arg=None):
    b = {"target": target, "component": component, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def button(*bindings):
    return {"type": "Button", "onClick": list(bindings)}


def canvas_root(name, order, comps, children):
    return {"name": name, "components": [
        {"type": "Canvas", "referenceResolution": [540, 960], "sortingOrder": order}] + comps,
        "children": children}


def pill(name, sprite, pos, label, bindings, size=(240, 96), fsize=40):
    return ui(name, size, pos, [image(sprite), button(*bindings)],
              [text("Label", label, (size[0] - 20, size[1] - 26), (0, 2), fsize, WHITE)])


def offline_popup():
    retry = bind("OfflinePopup", "NoInternetPopup", "Retry")
    return canvas_root("OfflinePopup", 100, [
        {"type": "NoInternetPopup", "Popup": "OfflinePopup/Popup", "PauseTimeScale": True,
         "MuteAudioListner": True}], [
        # The dim takes every press: nothing beneath it is reached while the popup is up.
        ui("Popup", (0, 0), (0, 0), [image("shared/dim")], [
            ui("Panel", (460, 560), (0, 20), [image("shared/panel")], [
                text("Title", "No internet!", (400, 60), (0, 210), 44),
                ui("Icon", (140, 120), (0, 90), [image("services/wifi_off", False)]),
                text("Body", "Check your connection, then tap Retry.", (400, 120), (0, -40), 32),
                pill("RetryBtn", "shared/btn_green", (0, -180), "Retry", [retry])])],
           active=False, anchors=FULL)])


def rate_panel():
    hide = bind("Rate", "RateUs", "HideAllPanel")
    stars = [ui("Star%d" % i, (64, 64), (-140 + 70 * i, 110), [image("shared/star", False)])
             for i in range(5)]
    return canvas_root("Rate", 90, [{"type": "RateUs", "oth": "Rate/Panel"}], [
        ui("Panel", (0, 0), (0, 0), [image("shared/dim")], [
            ui("Box", (460, 560), (0, 20), [image("shared/panel")], [
                text("Title", "Love the salon?", (300, 60), (0, 210), 40)] + stars + [
                text("Body", "Tap Rate and give us five stars!", (400, 100), (0, 0), 32),
                # The scene binds the store link between these two (MainmenuObj.RatUs_Click).
                pill("RateBtn", "shared/btn_green", (0, -150),
                     "Rate", [bind("Rate", "RateUs", "GoingToStore"), hide]),
                ui("CloseBtn", (80, 80), (200, 250), [image("shared/btn_close"), button(hide)])])],
           active=False, anchors=FULL)])


def promo_card():
    # The card is PromoImage's object: the picture (a button itself: OkBtn), its frame over
    # it, and the Play button under it. Hidden until a picture is there.
    handler = {"type": "SelfCrossPromotionHandler", "logOn": True,
               "PromoImage": "CrossPromo/PromoImage", "PlayBtn": "CrossPromo/PromoImage/PlayBtn",
               "OkBtn": "CrossPromo/PromoImage", "PromoWindow": "CrossPromo/PromoImage/Frame"}
    return ui("CrossPromo", (140, 190), (86, -112), [handler], [
        ui("PromoImage", (112, 112), (0, 24), [image("services/promo_placeholder"),
                                               {"type": "Button"}], [
            ui("Frame", (140, 140), (0, 0), [image("services/promo_frame", False)]),
            ui("Badge", (70, 34), (44, 60), [image("services/badge_new", False)], [
                text("Label", "New!", (64, 30), (0, 1), 22, WHITE)]),
            pill("PlayBtn", "shared/btn_green", (0, -92), "Play", [], size=(116, 52), fsize=28)],
           active=False)], anchor=(0, 1))


def preloader():
    return {"name": "CrossPromoPreload", "components": [
        {"type": "SelfCrossPromotionHandler", "SplashLoadCrossPromotion": True, "logOn": True}]}


def native_ad():
    return ui("NativeAd", (460, 150), (0, 140), [image("services/native_ad", False),
                                                 {"type": "LoadScreenWithNativeAd_LR"}],
              anchor=(0.5, 0))


def analytics():
    return {"name": "Analytics", "components": [{"type": "StartAnalytics"}]}


def mrec_panel():
    # HideBannerScript: while the panel shows, the banner gives way to the MREC in the frame.
    return ui("MrecPanel", (340, 330), (0, 175), [
        image("shared/panel"), {"type": "HideBannerScript"}, {"type": "CrossHandleObj"}], [
        ui("Frame", (320, 270), (0, -20), [image("services/mrec_frame", False)]),
        ui("CloseBtn", (70, 70), (150, 150), [image("shared/btn_close"),
                                              button(bind("MrecPanel", "CrossHandleObj",
                                                          "Cross22Btn_Click"))])],
        anchor=(0.5, 0))


PREFABS = {
    "services_offline_popup": offline_popup,
    "services_rate_panel": rate_panel,
    "services_promo_card": promo_card,
    "services_preloader": preloader,
    "services_native_ad": native_ad,
    "services_analytics": analytics,
    "services_mrec_panel": mrec_panel,
}


# ==== the developer scene ====================================================================

# The test panel's buttons, one per operation, named after it.
OPERATIONS = ["ShowBanner", "HideBanner", "InterStitial", "GamePause", "GameEnd", "Selection",
              "VideoAd", "VideoAdLovin", "ShowPromotion", "TakeScreenShotAndShare"]


def ad_test():
    # Pictures first, every label after them in one group: the font is a texture of its own,
    # so labels between pictures would cost a draw call each.
    tiles, labels = [], [text("Title", "Ad test", (400, 60), (0, 412), 46)]
    for k, op in enumerate(OPERATIONS):
        at = (-124 + 248 * (k % 2), 330 - 80 * (k // 2))
        tiles.append(ui(op, (236, 70), at, [
            image("shared/btn_blue"), button(bind("Tester", "TestAdCalls", op))]))
        labels.append(text(op + "Label", op, (220, 50), (at[0], at[1] + 2),
                           24 if len(op) < 16 else 19, WHITE))
    rewarded = ui("RewardedBtn", (236, 84), (-124, -80), [
        image("shared/btn_video"), button(bind("Canvas/RewardedBtn", "RewardedAdAdapter",
                                               "CallRewardedAd")),
        {"type": "RewardedAdAdapter", "PlacementName": ["VideoAd"],
         "OnRewardComplete": [bind("Tester", "TestAdCalls", "AddReward")]}])
    labels += [text("RewardLabel", "+300", (150, 60), (-84, -78), 32, WHITE),
               text("ScoreCaption", "Score", (200, 30), (124, -60), 22),
               text("RewardedText", "0", (200, 40), (124, -94), 34)]
    score = ui("Score", (236, 84), (124, -80), [image("shared/panel", False)])
    share = ui("ShareBtn", (96, 96), (212, 428),
               [image("services/btn_share"), button(bind("Sharer", "ShareScreenScript_LR",
                                                         "ShareScreenShot"))])
    home = ui("HomeBtn", (96, 96), (-212, 428), [
        image("shared/btn_home"), {"type": "HomeBtnObj", "loadingPanel": "Canvas/Loading"},
        button(bind("Canvas/HomeBtn", "HomeBtnObj", "HomeBtnClick"))])
    promo_panel = ui("PromoPanel", (0, 0), (0, 0), [image("shared/dim")], [
        ui("Box", (300, 360), (0, 0), [image("shared/panel")], [
            text("Title", "Our games", (260, 50), (0, 120), 34),
            {"prefab": "services_promo_card", "name": "CrossPromo",
             "components": [{"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                             "anchoredPosition": [0, -20]}]},
            ui("CloseBtn", (70, 70), (130, 160), [
                image("shared/btn_close"),
                button(bind("PromoSwitch", "ShowCrossPromotion_LR", "HideCrossPromo"))])])],
        anchors=FULL)
    return {"objects": [
        {"name": "Tester", "components": [{"type": "TestAdCalls",
                                           "RewardedText": "Canvas/Labels/RewardedText"}]},
        {"name": "Sharer", "components": [{"type": "GeneralScript"},
                                           {"type": "ShareScreenScript_LR"}]},
        {"name": "PromoSwitch", "components": [{"type": "ShowCrossPromotion_LR",
                                                "promo": "Canvas/PromoPanel"}]},
        canvas_root("Canvas", 0, [], [
            ui("Bg", (0, 0), (0, 0), [image("services/test_bg")], anchors=FULL),
            home] + tiles + [rewarded, score, share,
                             {"prefab": "services_mrec_panel", "name": "MrecPanel"},
                             ui("Labels", (0, 0), (0, 0), [], labels, anchors=FULL),
                             promo_panel,
                             {"prefab": "menu_loading_cover", "name": "Loading", "active": False}])]}


def write(kind, name, data):
    path = os.path.join(CONTENT, kind, name + ".json")
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    draw_art()
    for name, make in PREFABS.items():
        write("prefabs", name, {"objects": [make()]})
    write("scenes", "AdTest", ad_test())
