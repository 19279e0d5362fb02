"""A cross-promotion server for tests: a descriptor and the apps' pictures on 127.0.0.1, on a
port the system picks, with CORS for the browser and a count of requests per path.

    with PromoServer() as server:
        server.apps(1, [("com.studio.red", (255, 0, 0)), ("com.studio.blue", (0, 0, 255))])
        url = server.url("/promo.json")
        ...
        server.hits["/promo.json"]

Run as a script it serves two apps and prints "serving http://HOST:PORT/" (browser tests).
Standard library only.
"""

import http.server
import json
import struct
import sys
import threading
import zlib


def png(rgb, size=16):
    """A solid size x size RGB picture as PNG bytes."""
    row = b"\0" + bytes(rgb) * size
    raw = row * size

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class PromoServer:
    def __init__(self):
        self.routes = {}  # path -> (status, content type, body)
        self.hits = {}
        self.lock = threading.Lock()
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                path = self.path.split("?")[0]
                with owner.lock:
                    owner.hits[path] = owner.hits.get(path, 0) + 1
                    status, kind, body = owner.routes.get(path, (404, "text/plain", b"no"))
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(body)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.httpd.server_address[1], path)

    def apps(self, version, apps):
        """Serves a descriptor of `apps` [(id, (r, g, b))] and each app's picture."""
        entries = []
        for i, (app_id, rgb) in enumerate(apps):
            path = "/pic/%d.png" % i
            self.routes[path] = (200, "image/png", png(rgb))
            entries.append({"AppTitle": "Game %d" % i, "IconUrl": self.url(path), "Id": app_id})
        body = json.dumps({"Version": version, "AppsList-Android": entries}).encode()
        self.routes["/promo.json"] = (200, "application/json", body)

    def picture_hits(self):
        with self.lock:
            return sum(n for p, n in self.hits.items() if p.startswith("/pic/"))

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


if __name__ == "__main__":
    server = PromoServer()
    server.apps(1, [("com.studio.red", (255, 0, 0)), ("com.studio.blue", (0, 0, 255))])
    print("serving " + server.url("/"), flush=True)
    try:
        for line in sys.stdin:  # a line "hits" prints the counts; the end of input stops
            if line.strip() == "hits":
                with server.lock:
                    print(json.dumps(server.hits), flush=True)
    finally:
        server.close()
