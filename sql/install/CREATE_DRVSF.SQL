/* 系統保留檔 */
CREATE TABLE [dbo].[DRVSF] (
	[SF001] [varchar](20) NOT NULL,
	[SF002] [varchar](60) NULL,
	[SF003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVSF] PRIMARY KEY CLUSTERED ([SF001]) ON [PRIMARY]
) ON [PRIMARY]
GO
