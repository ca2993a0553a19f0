#!/usr/bin/env python3
"""A webhook receiver for the tests, on loopback.

    webhook_receiver.py SECRET_FILE

Prints its port on the first line of stdout. Every POST but /control is a
delivery: its X-Waga-Signature is checked against the HMAC-SHA256 of the body
with the secret and its X-Waga-Delivery id recorded. POST /control with a
body of "ok", "fail" (500), "missing" (404), "moved" (301 elsewhere), "stall" (reads the body, never answers until the
mode changes, then drops the connection) or "refuse ID" (422 for that id,
the others taken) sets how it answers. GET /log gives what came in as JSON:
{"received": [{"id", "valid", "body"}...], "attempts": {id: n}}.
"""
import hashlib
import hmac
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

secret = open(sys.argv[1], "rb").read().split(b"\n")[0].strip()
lock = threading.Lock()
state = {"mode": "ok", "refuse": None, "received": [], "attempts": {}}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave in two writes: without this each answer waits
    # for the client's delayed acknowledgement.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def answer(self, code, body=b"", location=None):
        self.send_response(code)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with lock:
            body = json.dumps({"received": state["received"],
                               "attempts": state["attempts"]}).encode()
        self.answer(200, body)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path == "/control":
            words = body.decode().split()
            with lock:
                state["mode"] = words[0]
                state["refuse"] = words[1] if len(words) > 1 else None
            self.answer(200)
            return
        delivery = self.headers.get("X-Waga-Delivery", "")
        signature = self.headers.get("X-Waga-Signature", "")
        expected = "sha256=" + hmac.new(secret, body, hashlib.sha256).hexdigest()
        with lock:
            state["attempts"][delivery] = state["attempts"].get(delivery, 0) + 1
            mode, refuse = state["mode"], state["refuse"]
        if mode == "fail":
            self.answer(500, b"down for maintenance")
            return
        if mode == "missing":
            self.answer(404, b"no such path")
            return
        if mode == "moved":
            self.answer(301, b"moved", "http://127.0.0.1:1/elsewhere")
            return
        if mode == "stall":
            while True:
                time.sleep(0.05)
                with lock:
                    if state["mode"] != "stall":
                        break
            self.close_connection = True
            return
        if mode == "refuse" and delivery == refuse:
            self.answer(422, "odmowa: nieznany kontrahent".encode())
            return
        with lock:
            state["received"].append({
                "id": delivery,
                "valid": hmac.compare_digest(signature, expected),
                "body": body.decode("utf-8", "replace"),
            })
        self.answer(200, b"ok")


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
