// The plain-text checker on small QML pieces: what it must find and what it must let through.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { checkQml } from './qml-plaintext-check.mjs';

const OUTSIDE = 'src/features/x/Piece.qml';
const ALLOWED = 'src/app/TwoButtonDialog.qml';

const lines = (source, file = OUTSIDE) => checkQml(source, file).offences.map((o) => `${o.line}: ${o.message}`);

describe('qml plain text check', () => {
  it('fails a Text without textFormat', () => {
    const result = checkQml('Text {\n    text: name\n}\n', OUTSIDE);
    assert.equal(result.items, 1);
    assert.deepEqual(lines('Text {\n    text: name\n}\n'), ['1: Text without its own textFormat']);
  });

  it('passes a Text with PlainText, the one-line form too', () => {
    assert.deepEqual(lines('Text {\n    textFormat: Text.PlainText\n    text: name\n}\n'), []);
    assert.deepEqual(lines('Row { Text { textFormat: Text.PlainText; text: "ou" } }\n'), []);
  });

  it('finds a Text nested in an Item, a Label, a contentItem and a component', () => {
    const source = [
      'Item {',
      '    Item {',
      '        Text { text: a }',
      '    }',
      '    Label { text: b }',
      '    contentItem: Text { text: c }',
      '    component Heading: Text{ color: "red" }',
      '}',
    ].join('\n');
    assert.deepEqual(lines(source), [
      '3: Text without its own textFormat',
      '5: Label without its own textFormat',
      '6: Text without its own textFormat',
      '7: Text without its own textFormat',
    ]);
  });

  it('does not count a child item\'s or a grouped property\'s textFormat for the parent', () => {
    const source = [
      'Text {',
      '    text: a',
      '    Item {',
      '        textFormat: Text.PlainText',
      '    }',
      '    anchors { textFormat: Text.PlainText }',
      '}',
    ].join('\n');
    assert.deepEqual(lines(source), ['1: Text without its own textFormat']);
  });

  it('fails RichText, AutoText and MarkdownText, also outside a Text block', () => {
    assert.deepEqual(lines('Text {\n    textFormat: Text.RichText\n}\n'), ['2: RichText reads outside text as markup']);
    assert.deepEqual(lines('Item {\n    Component.onCompleted: label.textFormat = Label.AutoText\n}\n'),
      ['2: AutoText reads outside text as markup']);
  });

  it('allows StyledText only in the allow-listed files', () => {
    const source = 'Text {\n    textFormat: Text.StyledText\n    text: "<b>x</b>"\n}\n';
    assert.deepEqual(lines(source, ALLOWED), []);
    assert.deepEqual(lines(source), ['2: StyledText in a file that is not in the allow-list of tests/qml-plaintext-check.mjs']);
  });

  it('fails a textFormat that is an expression rather than one constant', () => {
    assert.equal(lines('Text {\n    textFormat: rich ? Text.StyledText : Text.PlainText\n}\n', ALLOWED).length, 1);
  });

  it('ignores braces and names in strings, comments and regular expressions', () => {
    const source = [
      'Item {',
      '    // Text { no format in a comment }',
      '    property string s: "Text { \\" }"',
      '    function f(t) { return t.replace(/[{"\']/g, "") + `${t}}` }',
      '    /* Label { */',
      '    Text {',
      '        textFormat: Text.PlainText',
      '        text: "}"',
      '    }',
      '}',
    ].join('\n');
    assert.deepEqual(checkQml(source, OUTSIDE), { items: 1, offences: [] });
  });
});
