"""Loopback FTP server for the tests: python3 ftp_server.py DIR [--drop N] [--no-pasv].

Prints the port on the first line once it listens. --drop closes the first N
control connections at once; --no-pasv refuses passive data connections.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

folder = sys.argv[1]
drops = int(sys.argv[sys.argv.index("--drop") + 1]) if "--drop" in sys.argv else 0
no_pasv = "--no-pasv" in sys.argv


class Handler(FTPHandler):
    dropped = 0

    def on_connect(self):
        if Handler.dropped < drops:
            Handler.dropped += 1
            self.close()

    def ftp_PASV(self, line):
        if no_pasv:
            self.respond("502 Passive mode refused.")
            return
        return super().ftp_PASV(line)

    def ftp_EPSV(self, line):
        if no_pasv:
            self.respond("502 Passive mode refused.")
            return
        return super().ftp_EPSV(line)


authorizer = DummyAuthorizer()
authorizer.add_user("qn", "s3cret", folder, perm="elradfmwMT")
Handler.authorizer = authorizer
Handler.permit_foreign_addresses = True
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
