#!/usr/bin/env python3
"""A stand-in for the national waste database's REST interface, for the tests.

Answers the requests the program makes (an access token, the search of the
cards addressed to the site and the receive confirmation, each for both kinds
of card, KPO and KPOK) with the field names of the interface's description,
and refuses what the database refuses: an unknown or expired token, a request
whose fields are not the described ones, a card not awaiting receipt or of
the other kind, a mass that is not a positive number.

    bdo_standin.py --port N --cards cards.json --log confirmations.jsonl
                   [--token-life SECONDS] [--lose-answer ID]... [--late-answer ID]...
                   [--late-seconds SECONDS] [--forbid ID]...

The switches make it the database on a bad day, each for the card named
(repeat a switch for more cards):
  --lose-answer ID   takes the receive confirmation and closes the connection
                     without answering;
  --late-answer ID   takes it and answers only after --late-seconds (15 by
                     default), when the program has stopped waiting;
  --forbid ID        answers 403 with its words and takes nothing.

`cards.json` is a list of cards as the search items give them ({"kpoId"} for
a KPO, {"kpokId"} for a KPOK, "cardNumber", "senderName", "vehicleRegNumber",
"wasteCode", "plannedTransportTime", "cardStatusCodeName"}); a confirmed card
is written back there as "RECEIVE_CONFIRMED", so a stand-in stopped and
started again remembers it.
Every token issued, every receive confirmation that came in with a valid token
("put", taken or not) and every confirmation taken is one JSON line of the log.
The port is printed on the first line of the output once it listens; it
ends when its standard input closes.
"""
import argparse
import json
import math
import os
import secrets
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = "/api"
TOKEN = ROOT + "/WasteRegister/v1/Auth/generateEupAccessToken"
CARDS = ROOT + "/WasteRegister/WasteTransferCard/v1/"
# The kind of card by its path, and the id field of its items and requests.
KINDS = {"Kpo": "kpoId", "Kpok": "kpokId"}
SEARCH = {CARDS + kind + "/receiver/search": kind for kind in KINDS}
CONFIRM = {CARDS + kind + "/assign/receiveconfirmation": kind for kind in KINDS}
AWAITING = "CONFIRMATION_GENERATED"
CONFIRMED = "RECEIVE_CONFIRMED"
CLIENT_ID = "waga-test"
CLIENT_SECRET = "sekret-testowy"


class State:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.tokens = {}  # token -> expiry (monotonic seconds)
        with open(args.cards, encoding="utf-8") as f:
            self.cards = json.load(f)

    def log(self, entry):
        entry["at"] = time.time()
        with open(self.args.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def save(self):
        with open(self.args.cards + ".tmp", "w", encoding="utf-8") as f:
            json.dump(self.cards, f, ensure_ascii=False)
        os.replace(self.args.cards + ".tmp", self.args.cards)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body):
        data = json.dumps(body, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        try:
            return json.loads(self.rfile.read(length) or b"{}")
        except ValueError:
            return None

    def authorised(self, state):
        auth = self.headers.get("Authorization", "")
        token = auth[len("Bearer "):] if auth.startswith("Bearer ") else ""
        expiry = state.tokens.get(token)
        if expiry is None:
            self.answer(401, {"message": "Nieprawidłowy token"})
            return False
        if time.monotonic() > expiry:
            self.answer(401, {"message": "Token wygasł"})
            return False
        return True

    def do_POST(self):
        state = self.server.state
        body = self.body()
        if body is None:
            return self.answer(400, {"message": "Niepoprawny JSON"})
        with state.lock:
            if self.path == TOKEN:
                if (body.get("clientId") != CLIENT_ID or body.get("clientSecret") != CLIENT_SECRET
                        or not body.get("eupId")):
                    return self.answer(401, {"message": "Niepoprawne dane logowania"})
                token = secrets.token_hex(16)
                state.tokens[token] = time.monotonic() + state.args.token_life
                state.log({"kind": "token"})
                return self.answer(200, {"accessToken": token, "tokenType": "Bearer",
                                         "expiresIn": int(state.args.token_life)})
            if self.path in SEARCH:
                if not self.authorised(state):
                    return
                id_field = KINDS[SEARCH[self.path]]
                wanted = body.get("cardStatusCodeNames")
                items = [c for c in state.cards if id_field in c and
                         (not wanted or c.get("cardStatusCodeName") == wanted)]
                pagination = body.get("paginationParameters")
                page_of = pagination.get("page") if isinstance(pagination, dict) else None
                page = page_of.get("index") if isinstance(page_of, dict) else None
                size = page_of.get("size") if isinstance(page_of, dict) else None
                if (not isinstance(page, int) or not isinstance(size, int) or page < 1
                        or not 1 <= size <= 50):
                    return self.answer(400, {"message": "Niepoprawne parametry paginacji"})
                chunk = items[(page - 1) * size:page * size]
                pages = max(1, math.ceil(len(items) / size))
                return self.answer(200, {"pageSize": size, "pageNumber": page,
                                         "totalPagesNumber": pages,
                                         "totalResultNumber": len(items),
                                         "hasPreviousPage": page > 1,
                                         "hasNextPage": page < pages, "items": chunk})
        self.answer(404, {"message": "Nie ma takiej ścieżki"})

    def do_PUT(self):
        state = self.server.state
        body = self.body()
        if body is None:
            return self.answer(400, {"message": "Niepoprawny JSON"})
        with state.lock:
            if self.path not in CONFIRM:
                return self.answer(404, {"message": "Nie ma takiej ścieżki"})
            if not self.authorised(state):
                return
            kind = CONFIRM[self.path]
            id_field = KINDS[kind]
            wanted = body.get(id_field)
            state.log({"kind": "put", "card": kind.upper(), "id": wanted})
            mass = body.get("correctedWasteMass")
            if (not isinstance(mass, (int, float)) or isinstance(mass, bool) or
                    not math.isfinite(mass) or mass <= 0 or mass > 1000):
                return self.answer(400, {"message": "Masa odpadów poza zakresem"})
            if wanted in state.args.forbid:
                return self.answer(403, {"message": "Brak uprawnień do karty " + str(wanted)})
            card = next((c for c in state.cards if wanted and c.get(id_field) == wanted), None)
            if card is None:
                return self.answer(404, {"message": "Nie znaleziono karty"})
            if card.get("cardStatusCodeName") != AWAITING:
                return self.answer(400, {"message": "Karta nie ma statusu Potwierdzenie "
                                                    "wygenerowane"})
            card["cardStatusCodeName"] = CONFIRMED
            state.save()
            state.log({"kind": "confirm", "card": kind.upper(), "id": wanted, "mass": mass,
                       "remarks": body.get("remarks", "")})
        # Taken: what the program hears of it is up to the switches, and
        # the state's lock is not held while it waits.
        if wanted in state.args.lose_answer:
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return None
        if wanted in state.args.late_answer:
            time.sleep(state.args.late_seconds)
        return self.answer(200, {})


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # The program closes a connection once its exchange is done: a
        # connection it reset is no fault of a request.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cards", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--token-life", type=float, default=3600)
    parser.add_argument("--lose-answer", action="append", default=[])
    parser.add_argument("--late-answer", action="append", default=[])
    parser.add_argument("--late-seconds", type=float, default=15)
    parser.add_argument("--forbid", action="append", default=[])
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    server.state = State(args)
    print(server.server_address[1], flush=True)
    # Ends with the program that started it: its end closes our input, even
    # when it was killed before it could stop us.
    def watch_input():
        sys.stdin.read()
        os._exit(0)
    threading.Thread(target=watch_input, daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
