#!/usr/bin/env bash
# The viewer in kitty on a virtual X server: the presents screen, a piece and the help
# screen are drawn as images through the kitty graphics protocol, exactly as am-render
# draws them (every pixel the same), at scale 1 in an 80x25 window and at scale 2 in a
# window of 150x43 cells; after the end no image is left.
set -u
E2E_NAME=images-kitty
source "$(dirname "$0")/../support/tmux.sh"
source "$(dirname "$0")/../support/x_terminal.sh"
source "$(dirname "$0")/../support/viewer_pictures.sh"
x_need kitty python3
viewer_pictures_prepare
x_server_start
viewer_pictures_check kitty 80 25 1 0
viewer_pictures_check kitty 150 43 2 0
echo "PASS"
