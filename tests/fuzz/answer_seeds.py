#!/usr/bin/env python3
"""Writes the seed corpus of the answer-handler fuzz target (seeds/answers/) from the answers of
a running reference backend:

    zentrovale-server --store sqlite:seeds.db --port 8099 --outbox outbox.txt &
    python3 tests/fuzz/answer_seeds.py http://127.0.0.1:8099/ outbox.txt

Each seed is one or more records of answer_fuzz.cpp: operation byte, status byte, body length
(two bytes, little-endian), body.
"""

import json
import os
import sys
import urllib.error
import urllib.request

OPS = ["launch", "register", "account", "time", "settings", "score", "cupscore", "tourboardpanel",
       "cupboardpanel", "tourprize", "cupprize", "sendcode", "verify", "signin", "name", "currency",
       "tourboard", "cupboard", "scroll", "link"]
STATUS = [200, 201, 408, 500, 404, 204, 302, 429, 400, 401, 403, 503]


def record(op, status, body):
    body = body.encode() if isinstance(body, str) else body
    code = STATUS.index(status) if status in STATUS else status - 100
    return bytes([OPS.index(op), code, len(body) & 0xFF, len(body) >> 8]) + body


def call(base, method, path, body=None, token=None, ctype="application/json; charset=utf-8", follow=True):
    headers = {"x-sec": ""}
    if token:
        headers = {"Authorization": "Bearer " + token, "x-sec": ""}
    data = None if body is None else body.encode()
    if data is not None:
        headers["Content-Type"] = ctype
    req = urllib.request.Request(base + path, data=data, method=method, headers=headers)
    try:
        with urllib.request.urlopen(req) as r:
            return r.status, r.read().decode()
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode()


def main():
    base, outbox = sys.argv[1], sys.argv[2]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "answers")
    os.makedirs(out, exist_ok=True)
    seeds = {}
    launch = call(base, "POST", "api/launch", '{"version":1}')
    seeds["launch"] = [record("launch", *launch)]
    status, body = call(base, "POST", "api/register", "", ctype="text/plain; charset=utf-8")
    seeds["register"] = [record("register", status, body)]
    token = json.loads(body)["id_token"]
    others = []
    for i in range(12):  # players ahead on both boards
        s, b = call(base, "POST", "api/register", "", ctype="text/plain; charset=utf-8")
        t = json.loads(b)["id_token"]
        call(base, "POST", "api/leaderboards/user-weekly/score", '{"goal":%d,"record":%d.5}' % (i + 1, 60 + i), t)
        others.append(t)
    seeds["account"] = [record("account", *call(base, "GET", "api/account", token=token))]
    seeds["time"] = [record("time", *call(base, "GET", "api/time", token=token))]
    ids = '{"ids":["CupReward","CupActive","CupButton","TournamnetDays","TournamentReward","CupDateText","TournamentText"]}'
    seeds["settings"] = [record("settings", *call(base, "POST", "api/settings/list", ids, token))]
    seeds["score"] = [record("score", *call(base, "POST", "api/leaderboards/user-weekly/score",
                                            '{"goal":4,"record":75.5}', token))]
    board = call(base, "GET", "api/leaderboard/user-weekly/compound", token=token)
    seeds["tourboard"] = [record("tourboardpanel", *board), record("scroll", 200, "")]
    seeds["tourprize"] = [record("tourprize", *call(base, "GET", "api/leaderboards/user-weekly/top", token=token))]
    seeds["cupprize"] = [record("cupprize", *call(base, "GET", "api/leaderboards/user-cup/top", token=token))]
    seeds["sendcode"] = [record("sendcode", *call(base, "POST", "api/account/sendVerifyCode/09121234567", "", token,
                                                 "text/plain; charset=utf-8"))]
    with open(outbox) as f:
        code = f.read().split()[-1]
    wrong = call(base, "POST", "api/account/verifyPhone/00000", "", token, "text/plain; charset=utf-8")
    right = call(base, "POST", "api/account/verifyPhone/" + code, "", token, "text/plain; charset=utf-8")
    seeds["verify"] = [record("verify", *wrong), record("verify", *right)]
    seeds["cupscore"] = [record("cupscore", *call(base, "POST", "api/leaderboards/user-cup/score",
                                                 '{"goal":2,"record":40.0}', token))]
    seeds["cupboard"] = [record("cupboardpanel", *call(base, "GET", "api/leaderboard/user-cup/compound", token=token))]
    seeds["name"] = [record("name", *call(base, "POST", "api/account", '{"name":"Ali"}', token))]
    seeds["currency"] = [record("currency", *call(base, "POST", "api/account", '{"level":3,"gold":120}', token))]
    # sign-in: the consent page's redirect, then the code for a token
    req = urllib.request.Request(base + "api/gauth-consent", data=b"email=ali%40example.org&name=Ali", method="POST")

    class NoRedirect(urllib.request.HTTPRedirectHandler):
        def redirect_request(self, *a, **k):
            return None
    try:
        urllib.request.build_opener(NoRedirect).open(req)
        link = ""
    except urllib.error.HTTPError as e:
        link = e.headers["Location"]
    signin = call(base, "POST", "api/google-authenticate", json.dumps({"authCode": link.split("?", 1)[1]}))
    seeds["signin"] = [record("link", 200, link), record("signin", *signin)]
    seeds["refused"] = [record("signin", *call(base, "POST", "api/google-authenticate", '{"authCode":"used"}'))]
    seeds["handshake"] = seeds["launch"] + seeds["register"] + seeds["account"] + seeds["settings"] + seeds["time"]
    for name, recs in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(b"".join(recs))
    print("wrote %d seeds to %s" % (len(seeds), out))


if __name__ == "__main__":
    main()
