"""A mail server on loopback for the mail transport's tests.

Usage: smtp_server.py OUT.json [--tls CERT KEY] [--password SECRET]

Prints the port it listens on, then serves until its standard input closes.
Every message received is appended to OUT.json as one JSON object per line:
the envelope, the login that authenticated, whether the session ran over
TLS, and the subject and body as Python's mail parser decodes them.
"""
import json
import socket
import ssl
import sys
from email import message_from_bytes, policy

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

out_path = sys.argv[1]
args = sys.argv[2:]
tls = None
password = "secret"
while args:
    if args[0] == "--tls":
        tls = (args[1], args[2])
        args = args[3:]
    elif args[0] == "--password":
        password = args[1]
        args = args[2:]
    else:
        sys.exit("unknown argument " + args[0])

logins = {}


def authenticator(server, session, envelope, mechanism, auth_data):
    if not isinstance(auth_data, LoginPassword):
        return AuthResult(success=False, handled=False)
    ok = auth_data.password.decode() == password
    if ok:
        logins[id(session)] = (mechanism, auth_data.login.decode())
    return AuthResult(success=ok, handled=False)


class Handler:
    async def handle_DATA(self, server, session, envelope):
        msg = message_from_bytes(envelope.original_content, policy=policy.default)
        mechanism, login = logins.get(id(session), (None, None))
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": login,
            "mechanism": mechanism,
            "tls": session.ssl is not None,
            "subject": str(msg["subject"]),
            "from": str(msg["from"]),
            "to": str(msg["to"]),
            "body": msg.get_content(),
        }
        with open(out_path, "a", encoding="utf-8") as f:
            f.write(json.dumps(record, ensure_ascii=False) + "\n")
        return "250 OK"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


port = free_port()
kwargs = dict(hostname="127.0.0.1", port=port, authenticator=authenticator, auth_require_tls=tls is not None)
if tls:
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(tls[0], tls[1])
    kwargs.update(tls_context=ctx, require_starttls=True)

controller = Controller(Handler(), **kwargs)
controller.start()
print(port, flush=True)
sys.stdin.read()
controller.stop()
