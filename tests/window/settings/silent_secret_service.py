#!/usr/bin/python3
"""Holds the secret service's bus name without ever answering, then runs the given command.

Messages to the name queue up unread because this process never dispatches them, so every
caller waits until it gives up on its own.
"""
import subprocess
import sys

import dbus

bus = dbus.SessionBus()
reply = bus.request_name("org.freedesktop.secrets", dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
if reply != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit("silent_secret_service.py: the secret service name is taken")
sys.exit(subprocess.call(sys.argv[1:]))
