; Velmora-Sprachdatei: Deutsch.
; Velmora language file: German.

[Messages]
MS_Processing=PDF wird erstellt...
MS_Opening=Wird geöffnet...
MS_Info=Hinweis
MS_Error=Fehler
MS_Success=Die PDF-Datei wurde erstellt.
MS_Ver=Version %1
MS_SelImage=Bilder hinzufügen
MS_SaveAs=Speichern unter
MS_Total=Bilder in der Liste: %1.
MS_Tip1=Klicken Sie auf „Bilder wählen“ oder „Ordner öffnen“, um Bilder hinzuzufügen.
MS_Tip2=Klicken Sie auf „Umwandeln“, um aus den Bildern der Liste eine PDF-Datei zu erstellen.
MS_Tip4=Bitte fügen Sie zuerst Bilddateien hinzu und wandeln Sie sie dann um.
MS_Tip5=Beim Speichern der Datei ist ein Fehler aufgetreten.
MS_Tip6=Alle Bilder werden aus der Liste entfernt. Sind Sie sicher?
MS_Tip7=Die ausgewählten Bilder werden aus der Liste entfernt. Sind Sie sicher?
MS_Tip8=Der Rand ist zu groß. Bitte ändern Sie ihn.
MS_Custom=Benutzerdefiniert
MS_FirstPic=Bildgröße
MS_AllImages=Bilddateien
MS_AllFiles=Alle Dateien
MS_NotWrite=Sie dürfen in diesen Ordner nicht schreiben. Bitte wählen Sie einen anderen Ausgabeordner.
MS_PathNotExist=Der Ausgabeordner existiert nicht.
MS_PageInfo=Seite %1 von %2, %3, %4 Bilder

[FrmVelmora]
BtnOpenFiles.Caption=Bilder wählen
BtnOpenFolder.Caption=Ordner öffnen
BtnConvert.Caption=Umwandeln
BtnHelp.Caption=Hilfe
BtnSysMinSize.Hint=Minimieren
BtnSysClose.Hint=Schließen
LabelLanguage.Caption=" Language"
LabelImage.Caption=Bilder
BtnAscend.Hint=Aufsteigend sortieren
BtnDescend.Hint=Absteigend sortieren
LabelPDF.Caption=PDF
LabelWait.Caption=Verarbeitung...
LabelPaper.Caption=Papier
ComboBoxSize.Items=A0||A1||A2||A3||A4||A5||A6||B5||US Letter||US Legal||US Ledger||US Tabloid||Bildgröße||Benutzerdefiniert
LabelScale.Caption=Maßstab %
LabelLandscape.Caption=Quer
LabelWidth.Caption=Breite
LabelHeight.Caption=Höhe
LabelMargin.Caption=Rand (cm)
Labelcompress.Caption=Kompression
ComboBoxCop.Items=Unkomprimiert||RLE||G4FAX (schwarz-weiß)||G3FAX2D (schwarz-weiß)||JPEG||LZW
LabelQuality.Caption=Qualität
LabelPos.Caption=Position auf der Seite
ComboBoxPos.Items=Oben links||Oben Mitte||Oben rechts||Mitte links||Mitte||Mitte rechts||Unten links||Unten Mitte||Unten rechts
LabelMerge.Caption=Raster
ComboBoxMerge.Items=Keins||1 x 2||1 x 3||1 x 4||2 x 1||2 x 2||2 x 3||2 x 4||3 x 1||3 x 2||3 x 3||3 x 4||4 x 1||4 x 2||4 x 3||4 x 4
LabelNum.Caption=Seitenzahlen
BtnPrev.Caption=Vorschau
LabelTitle.Caption=Titel
LabelAuthor.Caption=Autor
LabelSubject.Caption=Thema
Labelkeyword.Caption=Stichwörter
SaveDialog1.Title=Speichern unter
PM_Prev.Caption=Vorschau
PM_R90.Caption=Um 90° im Uhrzeigersinn drehen
PM_R270.Caption=Um 90° gegen den Uhrzeigersinn drehen
PM_SelAll.Caption=Alle auswählen
PM_SelBack.Caption=Auswahl umkehren
PM_SelNone.Caption=Auswahl aufheben
PM_Paste.Caption=Einfügen
PM_DelSel.Caption=Ausgewählte Bilder aus der Liste entfernen
PM_DelAll.Caption=Liste leeren
PM_Pro.Caption=Eigenschaften
PM_DoS.Caption=In eine PDF-Datei umwandeln
PM_DoM.Caption=In mehrere PDF-Dateien umwandeln (eine je Seite)
PM_KeepJpeg.Caption=JPEG-Bilder unverändert übernehmen
PM_Ocr.Caption=Durchsuchbarer Text (OCR)

[FrmPreview]
LabelFile1.Caption=k. A.
LabelIndex1.Caption=k. A.
LabelSize1.Caption=k. A.
LabelFile.Caption=Dateiname
LabelIndex.Caption=Bildindex
LabelSize.Caption=Größe
BtnOk.Caption=OK
BtnSysClose.Hint=Schließen

[FrmPreviewPDF]
BtnOk.Caption=OK
BtnSysClose.Hint=Schließen

[FrmEndMsg]
BtnOpen.Caption=Ordner öffnen
BtnClose.Caption=Schließen

[FrmOutputFolder]
Caption=Ausgabeordner bestätigen
LabelTitle.Caption=Ausgabeordner
BtnBrowse.Caption=Durchsuchen...
BtnOpen.Caption=Öffnen
BtnOk.Caption=OK
BtnCancel.Caption=Abbrechen
