#!/bin/sh
# The wine prefix and server for the Windows tests.
#   wine.sh start WINE WINESERVER: make the prefix, then keep a server running
#   wine.sh stop  WINE WINESERVER: end that server
# WINEPREFIX comes from the environment.
set -e
case "$1" in
start)
  # A server left running for this prefix by an earlier, interrupted run
  # would never end, and the wait below with it.
  "$3" -k 2>/dev/null || true
  "$2" wineboot --init
  # Wait out the server that made the prefix, then start one that stays,
  # and with it wine's background services, which live as long as the
  # server. Neither may hold a test's output open, or that test never ends.
  "$3" -w
  "$3" -p </dev/null >/dev/null 2>&1
  "$2" wineboot </dev/null >/dev/null 2>&1
  ;;
stop)
  "$3" -k || true
  ;;
esac
