/* 公司保留檔 */
CREATE TABLE [dbo].[MTRWE] (
	[WE001] [varchar](20) NOT NULL,
	[WE002] [varchar](60) NULL,
	[WE003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_MTRWE] PRIMARY KEY CLUSTERED ([WE001]) ON [PRIMARY]
) ON [PRIMARY]
GO
