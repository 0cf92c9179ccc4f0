autoload -Uz compinit && compinit
export PATH="$HOME/.local/bin:$PATH"
alias ll='ls -lah'
function mkcd() { mkdir -p "$1" && cd "$1" }
