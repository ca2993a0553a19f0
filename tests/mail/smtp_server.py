#!/usr/bin/python3
"""An SMTP server on loopback for the mail tests: TLS (implicit, or STARTTLS
required), a login required, each message taken kept as <n>.eml in a folder.

  smtp_server.py --port P --cert C --key K --user U --password W --dir D
                 [--tls implicit|starttls] [--refuse SUBSTRING] [--slow-data S]

--refuse: a recipient containing SUBSTRING is refused with 550.
--slow-data: the answer to the end of the message comes S seconds late (the
message is kept first), as a server whose answer is lost.
Prints "ready" once it listens; ends on SIGTERM.
"""
import warnings
warnings.simplefilter("ignore")
import argparse
import asyncio
import os
import signal
import ssl
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--dir", required=True)
    ap.add_argument("--tls", default="starttls", choices=["starttls", "implicit"])
    ap.add_argument("--refuse", default="")
    ap.add_argument("--slow-data", type=float, default=0)
    a = ap.parse_args()
    os.makedirs(a.dir, exist_ok=True)
    counter = [len(os.listdir(a.dir))]
    lock = threading.Lock()

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if a.refuse and a.refuse in address:
                return "550 5.1.1 Skrzynka nie istnieje: " + address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            with lock:
                counter[0] += 1
                name = os.path.join(a.dir, "%06d.eml" % counter[0])
            with open(name + ".tmp", "wb") as f:
                f.write(envelope.original_content or envelope.content)
            os.rename(name + ".tmp", name)
            if a.slow_data:
                await asyncio.sleep(a.slow_data)
            return "250 2.0.0 Przyjeto"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == a.user
              and auth_data.password.decode() == a.password)
        # handled=False: the server answers 535 itself (it says nothing otherwise).
        return AuthResult(success=ok, handled=False)

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(a.cert, a.key)
    kwargs = dict(hostname="127.0.0.1", port=a.port, authenticator=authenticator,
                  auth_required=True)
    if a.tls == "implicit":
        kwargs.update(ssl_context=context, auth_require_tls=False)
    else:
        kwargs.update(tls_context=context, require_starttls=True)
    controller = Controller(Handler(), **kwargs)
    controller.start()
    print("ready", flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    while not stop.is_set():
        time.sleep(0.1)
    controller.stop()


if __name__ == "__main__":
    sys.exit(main())
