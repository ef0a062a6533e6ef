#!/usr/bin/env bash
# The viewer in mlterm on a virtual X server: the presents screen, a piece and the help
# screen are drawn as sixel images, as am-render draws them within 3 a colour channel
# (sixel colours are whole percents), at scale 1 in an 80x25 window; after the end no
# image is left.
set -u
E2E_NAME=images-mlterm
source "$(dirname "$0")/../support/tmux.sh"
source "$(dirname "$0")/../support/x_terminal.sh"
source "$(dirname "$0")/../support/viewer_pictures.sh"
x_need mlterm python3
viewer_pictures_prepare
x_server_start
viewer_pictures_check mlterm 80 25 1 3
echo "PASS"
