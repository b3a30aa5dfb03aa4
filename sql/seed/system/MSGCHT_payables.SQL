/* 訊息: 應付憑單與出口應付單確認 */
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100454','%s需大於等於應付現行年月及大於應付關帳日期!','PKG',1)
GO
