#!/usr/bin/env python3
"""Splits the game's built assets for the browser: the first download (the game pack) holds
the content and the manifest; every atlas page and sound is served on its own under a
content-hashed name. The page fetches the starting scene's files beside the pack (and
decodes its pictures while the program downloads), and every other file while the game runs.

    plan_assets.py --assets build/assets --content content --site build/web/site
                   --stage build/web/pack_assets

A scene needs the pages holding the pictures and the sounds that its file (and the prefabs
it names, at any depth) names: every string of the file that is a sprite or sound name of
the manifest. Writes:
  STAGE/             the pack's assets folder (the manifest) and web_assets.json, for the
                     file packager
  SITE/assets/       the pages and sounds as NAME.HASH.EXT (long-cached: the name changes
                     with the content)
  SITE/assets.json   the same plan for the page: the files (path, url, bytes; "set" for a
                     set page, decoded only when drawn), per scene its files and the scenes
                     it names (fetched first while it runs), and the build order
"""

import argparse
import hashlib
import json
import os
import shutil
import sys


def strings(value, out):
    if isinstance(value, str):
        out.add(value)
    elif isinstance(value, list):
        for v in value:
            strings(v, out)
    elif isinstance(value, dict):
        for v in value.values():
            strings(v, out)


def named_by(path, prefabs_dir, seen):
    found = set()
    try:
        with open(path) as f:
            strings(json.load(f), found)
    except (OSError, ValueError):
        return found
    for s in list(found):
        prefab = os.path.join(prefabs_dir, s + ".json")
        if prefab not in seen and os.path.isfile(prefab):
            seen.add(prefab)
            found |= named_by(prefab, prefabs_dir, seen)
    return found


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--assets", required=True)
    p.add_argument("--content", required=True)
    p.add_argument("--site", required=True)
    p.add_argument("--stage", required=True)
    a = p.parse_args()

    manifest = json.load(open(os.path.join(a.assets, "manifest.json")))
    pages = [pg["file"] for pg in manifest.get("pages", [])]
    set_pages = {pg["file"] for pg in manifest.get("pages", []) if pg.get("set")}
    sprite_page = {name: pages[s["page"]] for name, s in manifest.get("sprites", {}).items()
                   if 0 <= s.get("page", -1) < len(pages)}
    sounds = manifest.get("sounds", {})
    catalogue = json.load(open(os.path.join(a.content, "build.json")))["scenes"]
    scenes_dir = os.path.join(a.content, "scenes")
    prefabs_dir = os.path.join(a.content, "prefabs")

    plan = {}
    for scene in catalogue:
        names = named_by(os.path.join(scenes_dir, scene + ".json"), prefabs_dir, set())
        files = sorted({sprite_page[n] for n in names if n in sprite_page} |
                       {sounds[n] for n in names if n in sounds})
        plan[scene] = {"files": files, "next": [s for s in catalogue if s in names and s != scene]}

    every = sorted(set(pages) | set(sounds.values()))

    if os.path.isdir(a.stage):
        shutil.rmtree(a.stage)
    os.makedirs(a.stage)
    out_assets = os.path.join(a.site, "assets")
    if os.path.isdir(out_assets):
        shutil.rmtree(out_assets)
    os.makedirs(out_assets)
    later = []
    for rel in every:
        src = os.path.join(a.assets, rel)
        if not os.path.isfile(src):
            continue
        data = open(src, "rb").read()
        stem, ext = os.path.splitext(os.path.basename(rel))
        url = "assets/%s.%s%s" % (stem, hashlib.sha256(data).hexdigest()[:12], ext)
        with open(os.path.join(a.site, url), "wb") as f:
            f.write(data)
        entry = {"path": rel, "url": url, "bytes": len(data)}
        if rel in set_pages:
            entry["set"] = True
        later.append(entry)
    shutil.copyfile(os.path.join(a.assets, "manifest.json"), os.path.join(a.stage, "manifest.json"))
    web_plan = {"later": later, "scenes": plan, "order": catalogue}
    text = json.dumps(web_plan, indent=1)
    with open(os.path.join(a.stage, "web_assets.json"), "w") as f:
        f.write(text)
    with open(os.path.join(a.site, "assets.json"), "w") as f:
        f.write(text)
    print("plan_assets: %d pages and sounds served on their own (%d bytes)" % (
        len(later), sum(x["bytes"] for x in later)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
