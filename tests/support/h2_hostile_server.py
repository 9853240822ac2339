#!/usr/bin/env python3
"""A hostile HTTP/2 price service on 127.0.0.1, over TLS, for the network tests.

    h2_hostile_server.py CERT KEY MODE

Prints the port it listens on, then for every connection the protocol the
TLS handshake settled on ("alpn <protocol>", "alpn none"). Whatever the
client offered, it then speaks HTTP/2 as a server that insists on it would,
reads nothing of what the client sends (so that the acknowledgements a
flood asks for pile up at the client), and floods:
    ping          PING frames without end
    settings      SETTINGS frames without end
    continuation  the answer's HEADERS frame, then CONTINUATION frames
                  without end and never END_HEADERS
    headers       an answer with 20,000 header fields, then a price
Runs until killed.
"""

import socket
import ssl
import struct
import sys
import threading

import hpack

MAGIC = b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"
DATA, HEADERS, SETTINGS, PING, CONTINUATION = 0x0, 0x1, 0x4, 0x6, 0x9
END_STREAM, END_HEADERS, ACK = 0x1, 0x4, 0x1
BODY = (b'{"chart":{"result":[{"meta":{"symbol":"EURUSD=X",'
        b'"regularMarketPrice":1.0436}}],"error":null}}')


def frame(kind, flags, stream, payload=b""):
    return struct.pack(">I", len(payload))[1:] + bytes([kind, flags]) + \
        struct.pack(">I", stream) + payload


def flood(conn, mode):
    # The server's preface; the client's request is stream 1.
    conn.sendall(frame(SETTINGS, 0, 0))
    if mode == "ping":
        chunk = frame(PING, 0, 0, b"kestrand") * 4096
    elif mode == "settings":
        # SETTINGS_MAX_CONCURRENT_STREAMS = 100, again and again.
        chunk = frame(SETTINGS, 0, 0, struct.pack(">HI", 3, 100)) * 4096
    elif mode == "continuation":
        block = hpack.Encoder().encode([(":status", "200")])
        conn.sendall(frame(HEADERS, 0, 1, block))
        # Literal header fields, never indexed: "x-flood: aaaa...".
        field = b"\x10\x07x-flood\x7f\x81\x07" + b"a" * 1024
        chunk = frame(CONTINUATION, 0, 1, field * 15)
        chunk *= 64
    else:
        fields = [(":status", "200"), ("content-type", "application/json")]
        fields += [("x-field-%d" % i, "v") for i in range(20000)]
        block = hpack.Encoder().encode(fields)
        # Split at the default largest frame size, 16,384 bytes.
        pieces = [block[i:i + 16384] for i in range(0, len(block), 16384)]
        out = frame(HEADERS, END_HEADERS if len(pieces) == 1 else 0, 1, pieces[0])
        for n, piece in enumerate(pieces[1:], start=2):
            out += frame(CONTINUATION, END_HEADERS if n == len(pieces) else 0, 1, piece)
        out += frame(DATA, END_STREAM, 1, BODY)
        conn.sendall(out)
        threading.Event().wait()
    while True:
        conn.sendall(chunk)


def serve(raw, context):
    try:
        conn = context.wrap_socket(raw, server_side=True)
    except (OSError, ssl.SSLError):
        raw.close()
        return
    print("alpn", conn.selected_alpn_protocol() or "none", flush=True)
    try:
        flood(conn, sys.argv[3])
    except OSError:
        pass
    finally:
        conn.close()


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    context.set_alpn_protocols(["h2", "http/1.1"])
    server = socket.create_server(("127.0.0.1", 0))
    print(server.getsockname()[1], flush=True)
    while True:
        raw, _ = server.accept()
        threading.Thread(target=serve, args=(raw, context), daemon=True).start()


if __name__ == "__main__":
    main()
