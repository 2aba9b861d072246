#!/usr/bin/env bash
# Runs one of the page's test files in headless Chromium. The page is built apart from the main
# build (make web, which make check runs first); without it the test is skipped.
set -u
test_file=$1
if [ ! -f "$WEB_DIR/index.html" ]; then
    echo "the web page is not built in $WEB_DIR (make web builds it): skipped"
    exit 77
fi
if ! command -v node >/dev/null; then
    echo "node is not installed (scripts/install-deps installs it)"
    exit 1
fi
if [ ! -d "$SOURCE_DIR/node_modules/playwright-core" ]; then
    echo "playwright-core is not installed (scripts/npm-install installs it)"
    exit 1
fi
exec node --test "$test_file"
