// Renders one diagram per call and reports it over the web channel. It runs in
// the application's own script world: the page's world has no scripts and no
// channel, so nothing a diagram puts into the page can reach the bridge.
"use strict";
(function () {
    let bridge = null;
    let counter = 0;

    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.bridge;
        bridge.pageReady();
    });

    // The height at which the SVG shows at its natural size, with the display
    // page's 12 px padding above and below.
    function displayHeight(svgText) {
        const svg = new DOMParser().parseFromString(svgText, "image/svg+xml").documentElement;
        const box = (svg.getAttribute("viewBox") || "").trim().split(/[\s,]+/).map(Number);
        let height = box.length === 4 ? box[3] : parseFloat(svg.getAttribute("height") || "");
        if (!isFinite(height) || height <= 0)
            return null;
        return Math.ceil(height + 24);
    }

    function cleanUp(id) {
        for (const stale of document.querySelectorAll("#" + id + ", #d" + id))
            stale.remove();
    }

    // The source and theme arrive as JSON literals; they are data, never script.
    window.renderDiagram = async function (requestId, source, themeVariables) {
        const id = "velmo-diagram-" + (++counter);
        try {
            mermaid.initialize({
                startOnLoad: false,
                securityLevel: "strict",
                theme: "base",
                darkMode: true,
                themeVariables: themeVariables,
                fontFamily: "sans-serif",
            });
            const result = await mermaid.render(id, source);
            const height = displayHeight(result.svg);
            bridge.deliver(requestId, height === null ? { svg: result.svg } : { svg: result.svg, height: height });
        } catch (e) {
            const message = e && e.message ? String(e.message) : String(e);
            bridge.deliver(requestId, { error: message });
        } finally {
            cleanUp(id);
        }
    };
})();
