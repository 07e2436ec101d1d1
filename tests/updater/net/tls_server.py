"""A small HTTPS server for the updater's connection tests.

Serves on 127.0.0.1:443 inside the test's own network namespace and stops itself
after --lifetime seconds at the latest; --log names a file that gets the path
of every request. Routes:
  /updates/manifest.json      the file manifest.json of --root
  /lists/<name>               the file lists/<name> of --root
  /status/<code>              that status; 3xx ones point back at the list
  /bytes/<n>                  n bytes of the test pattern (byte i is i % 251)
  /short/<sent>/<claimed>     announces <claimed> bytes, sends <sent>, hangs up soon after
  /slow/<n>                   n pattern bytes, 4096 every 50 ms
  /paced/<n>                  n pattern bytes, 65536 every 20 ms
  /delay/<seconds>            answers after that long
"""
import argparse
import http.server
import os
import re
import ssl
import threading
import time

PATTERN = bytes(range(251)) * 4200  # a little over 1 MiB


def pattern(start, count):
    out = bytearray()
    while count > 0:
        offset = start % 251
        piece = PATTERN[offset:offset + min(count, len(PATTERN) - offset)]
        out += piece
        start += len(piece)
        count -= len(piece)
    return bytes(out)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    root = "."
    log = None

    def log_message(self, *args):
        pass

    def send_bytes(self, status, body, length=None, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def send_paced(self, total, piece_size, pause):
        """Sends `total` pattern bytes in pieces, pausing after each."""
        self.send_bytes(200, b"", length=total)
        sent = 0
        while sent < total:
            piece = pattern(sent, min(piece_size, total - sent))
            self.wfile.write(piece)
            self.wfile.flush()
            sent += len(piece)
            time.sleep(pause)

    def send_file(self, path):
        try:
            with open(path, "rb") as f:
                body = f.read()
        except OSError:
            self.send_bytes(404, b"not here")
            return
        self.send_bytes(200, body)

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if self.log:
            with open(self.log, "a") as f:
                f.write(path + "\n")
        try:
            if path == "/updates/manifest.json":
                self.send_file(os.path.join(self.root, "manifest.json"))
            elif m := re.fullmatch(r"/lists/([A-Za-z0-9_.-]+)", path):
                self.send_file(os.path.join(self.root, "lists", m.group(1)))
            elif m := re.fullmatch(r"/status/(\d{3})", path):
                code = int(m.group(1))
                extra = [("Location", "/updates/manifest.json")] if 300 <= code < 400 else []
                self.send_bytes(code, b"see elsewhere", headers=extra)
            elif m := re.fullmatch(r"/bytes/(\d+)", path):
                self.send_bytes(200, pattern(0, int(m.group(1))))
            elif m := re.fullmatch(r"/short/(\d+)/(\d+)", path):
                self.send_bytes(200, pattern(0, int(m.group(1))), length=int(m.group(2)))
                self.wfile.flush()
                time.sleep(0.3)  # the client is reading by now: a drop mid-transfer
                self.close_connection = True
            elif m := re.fullmatch(r"/slow/(\d+)", path):
                self.send_paced(int(m.group(1)), 4096, 0.05)
            elif m := re.fullmatch(r"/paced/(\d+)", path):
                self.send_paced(int(m.group(1)), 65536, 0.02)
            elif m := re.fullmatch(r"/delay/(\d+)", path):
                time.sleep(int(m.group(1)))
                self.send_bytes(200, b"late")
            else:
                self.send_bytes(404, b"not here")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # the client went away, as cancelling tests do


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("--port", type=int, default=443)
    parser.add_argument("--lifetime", type=float, default=240)
    parser.add_argument("--log", help="a file that gets the path of every request")
    args = parser.parse_args()

    Handler.root = args.root
    Handler.log = args.log
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)

    stopper = threading.Timer(args.lifetime, server.shutdown)
    stopper.daemon = True
    stopper.start()

    with open(args.ready, "w") as f:
        f.write("ready\n")

    server.serve_forever(poll_interval=0.2)
    server.server_close()


if __name__ == "__main__":
    main()
