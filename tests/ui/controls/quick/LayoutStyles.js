.pragma library

// One data row per layout style, in the order of the style enumeration, so a
// test function given as init_data runs once under each style.
function rows() {
    const names = ["deepOcean", "liquidGlass", "matrix", "solidSnake", "roseGold", "neutralGlass"]
    return names.map((name, style) => ({ tag: name, style: style }))
}
