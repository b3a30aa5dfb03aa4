"""Loopback HTTP server for tests: answers from <dir>/answers.json, records requests.

Usage: http_recorder.py <dir>. Prints the port on the first line of stdout.
answers.json: a list of {"status", "body", "contentType", "delay"}; request n gets
answer n (the last one repeats). Each request is appended to <dir>/requests.jsonl.
"""
import base64
import json
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FOLDER = sys.argv[1]
COUNT = [0]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        record = {
            "method": self.command,
            "target": self.path,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": base64.b64encode(body).decode(),
        }
        with open(os.path.join(FOLDER, "requests.jsonl"), "a", encoding="utf-8") as f:
            f.write(json.dumps(record) + "\n")
        answers = []
        path = os.path.join(FOLDER, "answers.json")
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                answers = json.load(f)
        answer = answers[min(COUNT[0], len(answers) - 1)] if answers else {}
        COUNT[0] += 1
        time.sleep(answer.get("delay", 0))
        data = base64.b64decode(answer.get("body", ""))
        self.send_response(answer.get("status", 200))
        self.send_header("Content-Type", answer.get("contentType", "text/plain"))
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = handle_any
    do_POST = handle_any


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
