#!/usr/bin/env python3
"""Serves a folder (by default this script's own) with cross-origin isolation,
which a browser needs before it gives a page SharedArrayBuffer: there the page
starts the engine built on several threads.

    python3 build/wasm/web/serve_isolated.py [port]
"""
import functools
import http.server
import pathlib
import sys


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


IsolatedHandler.extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                                  ".js": "text/javascript", ".wasm": "application/wasm"}

if __name__ == "__main__":
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 8000
    handler = functools.partial(IsolatedHandler, directory=str(pathlib.Path(__file__).resolve().parent))
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"serving on http://localhost:{port}/ with cross-origin isolation")
        server.serve_forever()
