#!/usr/bin/env python3
"""A local web server for the online tests, on 127.0.0.1 and a free port.

Modes:
  service  the update-check service: GET /reply/<hex>/Index/UserLogin/DoLoadInfo?... checks the
           parameter order and the signature made with --key, answers the bytes <hex> stands
           for when both hold and 403 otherwise; GET /verdict tells how the last such request
           fared ("ok" or what was wrong) and, on the next line, its query text;
           GET /redirect answers 302 to /verdict with the body "moved".
  slow     answers every GET with a part of its body and then stalls.
  error    answers every GET with status 500 and an HTML page.
  length   answers GET /<n>[/...] with status 200, a Content-Length of <n> and body bytes
           until <n> are sent, the client hangs up or 256 MB are sent (then it closes the
           connection, so a client that ignores the length fails fast instead of filling memory).
  chunked  the same without Content-Length: <n> bytes in chunked encoding, 16 KB a chunk.

--tls none|ca|self: plain HTTP, HTTPS with a certificate from a test CA written to
<dir>/ca.crt, or HTTPS with a self-signed certificate. Certificates are made in --dir with the
openssl command. --host is the address to listen on (127.0.0.1 unless given; "::1" for IPv6).
Prints "PORT <n>" once it accepts connections.
"""

import argparse
import hashlib
import http.server
import re
import socket
import ssl
import subprocess
import sys
import threading
import time

SERVICE_PATH = "/Index/UserLogin/DoLoadInfo"
PARAMETER_ORDER = ["install", "m_id", "version_information", "nonce_str", "sign"]
# The body bytes of the length and chunked modes repeat this block; the tests expect it.
BODY_BLOCK = bytes(range(256)) * 64
SEND_LIMIT = 256 << 20


def run_openssl(openssl, *args):
    subprocess.run([openssl, *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_certificates(openssl, folder, kind):
    key_args = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    # No DNS name: a request to "localhost" must then fail the host name check.
    names = "subjectAltName=IP:127.0.0.1"
    cert, key = f"{folder}/server.crt", f"{folder}/server.key"
    if kind == "self":
        run_openssl(openssl, "req", "-x509", *key_args, "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", names)
        return cert, key
    run_openssl(openssl, "req", "-x509", *key_args, "-keyout", f"{folder}/ca.key",
                "-out", f"{folder}/ca.crt", "-days", "2", "-subj", "/CN=Brv Test CA",
                "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run_openssl(openssl, "req", "-new", *key_args, "-keyout", key, "-out", f"{folder}/server.csr",
                "-subj", "/CN=127.0.0.1")
    with open(f"{folder}/server.ext", "w") as ext:
        ext.write(names + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    run_openssl(openssl, "x509", "-req", "-in", f"{folder}/server.csr", "-CA", f"{folder}/ca.crt",
                "-CAkey", f"{folder}/ca.key", "-CAcreateserial", "-out", cert, "-days", "2",
                "-extfile", f"{folder}/server.ext")
    return cert, key


def check_request(query, key):
    pairs = [piece.split("=", 1) for piece in query.split("&")]
    if any(len(pair) != 2 for pair in pairs):
        return "bad: a parameter without value"
    names = [name for name, _ in pairs]
    if names != PARAMETER_ORDER:
        return "bad: parameter order " + ",".join(names)
    values = dict(pairs)
    if not re.fullmatch(r"[A-Za-z0-9]{32}", values["nonce_str"]):
        return "bad: nonce " + values["nonce_str"]
    signed = (f"install={values['install']}&m_id={values['m_id']}"
              f"&nonce_str={values['nonce_str']}"
              f"&version_information={values['version_information']}&key={key}")
    if values["sign"] != hashlib.md5(signed.encode()).hexdigest().upper():
        return "bad: signature"
    return "ok"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def send(self, status, body, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_body_of_size(self, chunked):
        match = re.fullmatch(r"/([0-9]+)(/.*)?", self.path.partition("?")[0])
        if not match:
            self.send(404, b"not found", "text/plain")
            return
        size = int(match.group(1))
        self.close_connection = True
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        sent = 0
        try:
            while sent < min(size, SEND_LIMIT):
                piece = BODY_BLOCK[:min(len(BODY_BLOCK), size - sent)]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece) if chunked else piece)
                sent += len(piece)
            if chunked and sent == size:
                self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client stopped reading, as it should for a body this large

    def do_GET(self):
        mode = self.server.mode
        if mode in ("length", "chunked"):
            self.send_body_of_size(mode == "chunked")
            return
        if mode == "slow":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"partial")
            self.wfile.flush()
            time.sleep(60)
            return
        if mode == "error":
            self.send(500, b"<html><body><h1>500 Internal Server Error</h1></body></html>",
                      "text/html")
            return
        path, _, query = self.path.partition("?")
        if path == "/redirect":
            self.send_response(302)
            self.send_header("Location", "/verdict")
            self.send_header("Content-Length", "5")
            self.end_headers()
            self.wfile.write(b"moved")
            return
        if path == "/verdict":
            with self.server.lock:
                text = self.server.verdict + "\n" + self.server.query
            self.send(200, text.encode(), "text/plain")
            return
        match = re.fullmatch(r"/reply/([0-9a-f]*)" + SERVICE_PATH, path)
        if not match:
            self.send(404, b"not found", "text/plain")
            return
        verdict = check_request(query, self.server.key)
        with self.server.lock:
            self.server.verdict = verdict
            self.server.query = query
        if verdict != "ok":
            self.send(403, verdict.encode(), "text/plain")
            return
        self.send(200, bytes.fromhex(match.group(1)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["service", "slow", "error", "length", "chunked"], required=True)
    parser.add_argument("--tls", choices=["none", "ca", "self"], default="none")
    parser.add_argument("--dir", default=".")
    parser.add_argument("--openssl", default="openssl")
    parser.add_argument("--key", default="")
    parser.add_argument("--host", default="127.0.0.1")
    options = parser.parse_args()

    server_class = http.server.ThreadingHTTPServer
    if ":" in options.host:
        server_class = type("IPv6Server", (server_class,), {"address_family": socket.AF_INET6})
    server = server_class((options.host, 0), Handler)
    server.daemon_threads = True
    server.mode = options.mode
    server.key = options.key
    server.lock = threading.Lock()
    server.verdict = "none"
    server.query = ""
    if options.tls != "none":
        cert, key = make_certificates(options.openssl, options.dir, options.tls)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
