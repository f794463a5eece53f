#!/usr/bin/env python3
"""Opens COUNT connections to 127.0.0.1:PORT that never finish a request: half send nothing, half
drip a request head one byte a second. Reconnects what the server drops, for SECONDS, then exits.
Loopback only; bounded in count and time. Used by bench/level_host.sh."""
import argparse
import selectors
import socket
import time

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, required=True)
parser.add_argument("--count", type=int, default=1000)
parser.add_argument("--seconds", type=float, default=15)
args = parser.parse_args()
count = min(args.count, 5000)
seconds = min(args.seconds, 120)
head = b"GET /dailychallenge/01012020 HTTP/1.1\r\nHost: bench\r\nX-Pad: " + b"a" * 4000

def connect():
    s = socket.create_connection(("127.0.0.1", args.port))
    s.setblocking(False)
    return s

clients = [[connect(), 0] for _ in range(count)]
end = time.monotonic() + seconds
reconnects = 0
while time.monotonic() < end:
    for i, client in enumerate(clients):
        sock, at = client
        try:
            if sock.recv(1, socket.MSG_PEEK) == b"":
                raise ConnectionResetError
        except BlockingIOError:
            pass
        except OSError:
            sock.close()
            client[0], client[1] = connect(), 0
            reconnects += 1
            continue
        if i % 2 == 1 and at < len(head):
            try:
                sock.send(head[at:at + 1])
                client[1] = at + 1
            except OSError:
                pass
    time.sleep(1)
print(f"slow_clients: {count} connections for {seconds:.0f} s, {reconnects} reconnected after the server dropped them")
