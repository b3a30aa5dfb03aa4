/* 銷項憑證重新產生中之期間: 開始刪除重寫後, 到同作業執行完成前 */
CREATE TABLE [dbo].[TAXMCRUN] (
	[JOB] [varchar](10) NOT NULL,
	[MC001] [varchar](400) NOT NULL,
	[FIRSTM] [varchar](6) NOT NULL,
	[LASTM] [varchar](6) NOT NULL,
	[STARTED] [varchar](19) NULL,
	[HOSTNAME] [varchar](40) NULL,
	CONSTRAINT [PK_TAXMCRUN] PRIMARY KEY CLUSTERED ([JOB], [MC001], [FIRSTM], [LASTM]) ON [PRIMARY]
) ON [PRIMARY]
GO
