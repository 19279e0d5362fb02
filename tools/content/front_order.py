"""Drawing order of a front view's parts, shared by the studio's front views and the
dress-up (its own characters and the pictures it lays over any character: lenses, lips,
wigs), so the character carried from the studio interleaves with the dress-up's pictures as
the dress-up's own characters do.

The order also keeps pictures of one atlas page together, so a dressed character costs few
draw calls whichever items she wears: the character's own page (body, top, hair, lids), then
the studio's (eye shadow, eyes, nose ring, blush), then the dress-up's (dress, lips, lenses),
the character's own page again (hair, lids), the dress-up's (wig, earrings), and the crown
last. A part that may come from either the studio or the dress-up (eye shadow, blush,
necklace, crown) sits where the two pages meet, so either way it joins a neighbour.
What must lie over what: the eye shadow under the eyes, the lenses over the eyes and under
the lids (a blink covers them), the dress under the necklace, the hair over both, the wig
over the hair and the crown over the wig.
"""
FRONT_ORDER = {
    "body": 5,
    "top": 6,        # the default dress, drawn until a dress is chosen
    "eyeshadow": 7,
    "eyes": 8,
    "nose": 9,
    "blush": 10,
    "dress": 11,
    "lips": 12,
    "lens": 13,
    "necklace": 14,
    "hair": 15,
    "lids": 16,
    "wig": 17,
    "earring": 18,   # over the wig, so a long wig never hides them
    "crown": 19,
}
