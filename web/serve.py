#!/usr/bin/env python3
"""Serves the browser build: python3 web/serve.py FOLDER HOST PORT.

Plain HTTP for a phone on the same network; every answer says not to cache, so
a rebuilt game is what the next reload gets."""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


def main():
    folder, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer((host, port), handler) as server:
        print(f"web: http://{host}:{port}/", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
