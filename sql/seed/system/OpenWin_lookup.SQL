/* 開窗與預存查詢: 單據性質、系統參數、發票字軌 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMQ','W01','W','單據性質','開窗:單據性質',
'SELECT MQ001,MQ002,MQ003,MQ004 FROM CMSMQ'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'MQ001,單別,6,字串'+CHAR(13)+'MQ002,單據名稱,20,字串'+CHAR(13)+'MQ003,性質,4,字串'+CHAR(13)+'MQ004,編碼方式,4,整數',
'',
'MQ001;單別;MQ001;MQ001'+CHAR(13)+'MQ002;單據名稱;MQ002;MQ002',
'MQ001,MQ002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMQ','V01','V','單據性質檢查','檢查:單別',
'SELECT MQ001,MQ002,MQ003,MQ004 FROM CMSMQ'+CHAR(13)+'/*WHERE*/ ',
'WHERE MQ001=:MQ001',
'MQ001,單別'+CHAR(13)+'MQ002,單據名稱',
'',
'',
'MQ002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMQ','Q01','Q','單據性質查詢','查詢:某性質的單別',
'SELECT MQ001,MQ002,MQ003,MQ004 FROM CMSMQ'+CHAR(13)+'/*WHERE*/ ',
'WHERE MQ003=:MQ003 ORDER BY MQ001',
'MQ001,單別'+CHAR(13)+'MQ002,單據名稱',
'',
'',
'MQ001,MQ002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSKB','V80','V','系統參數','檢查:參數代號,回傳參數值',
'SELECT KB001,KB002,KB003,KB004 FROM CMSKB'+CHAR(13)+'/*WHERE*/ ',
'WHERE KB001=:KB001',
'KB001,參數代號'+CHAR(13)+'KB002,參數值',
'',
'',
'KB002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXWA','V01','V','發票字軌','檢查:年月,字軌',
'SELECT WA001,WA002,WA003 FROM TAXWA'+CHAR(13)+'/*WHERE*/ ',
'WHERE WA001=:WA001 AND WA002=:WA002',
'WA001,年月'+CHAR(13)+'WA002,字軌',
'',
'',
'WA002','PKG',1)
GO
