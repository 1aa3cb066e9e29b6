pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Shapes

// The ring of absent against present: two segments, absent first, sharing the full turn from the
// top, clockwise. They grow from nothing once, when the figures first load; later figures (a check-in,
// a reload) move the segments at once.
Item {
    id: ring

    property real absent
    property real present
    // The figures are loaded; the ring grows the first time this turns on.
    property bool loaded
    property color absentColour
    property color presentColour

    readonly property real sum: absent + present
    readonly property real absentTurn: sum > 0 ? absent / sum : 0
    readonly property real presentTurn: sum > 0 ? present / sum : 0
    readonly property real available: Math.min(width, height)
    readonly property real outerRadius: 0.8 * available / 2
    readonly property real innerRadius: 0.75 * available / 2
    property real reveal: 0
    property bool grown: false

    NumberAnimation {
        id: revealAnimation
        target: ring
        property: "reveal"
        from: 0
        to: 1
        duration: 1500
        easing.type: Easing.OutCubic
    }
    function grow() {
        if (grown)
            return
        grown = true
        reveal = 0
        revealAnimation.start()
    }
    onLoadedChanged: if (loaded) grow()
    Component.onCompleted: if (loaded) grow()

    Shape {
        anchors.fill: parent
        // Smooth edges: multisampling where a graphics API draws, the painter's own where the
        // processor does (that renderer has no multisampled layers).
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.samples: 4
        antialiasing: GraphicsInfo.api === GraphicsInfo.Software

        component Segment: ShapePath {
            id: segment
            property real startTurn
            property real turn
            readonly property real sweepAngle: arc.sweepAngle
            fillColor: "transparent"
            strokeWidth: ring.outerRadius - ring.innerRadius
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                id: arc
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: (ring.outerRadius + ring.innerRadius) / 2
                radiusY: radiusX
                startAngle: -90 + 360 * segment.startTurn * ring.reveal
                sweepAngle: 360 * segment.turn * ring.reveal
            }
        }

        Segment {
            objectName: "ringAbsentSegment"
            strokeColor: ring.absentColour
            startTurn: 0
            turn: ring.absentTurn
        }
        Segment {
            objectName: "ringPresentSegment"
            strokeColor: ring.presentColour
            startTurn: ring.absentTurn
            turn: ring.presentTurn
        }
    }
}
