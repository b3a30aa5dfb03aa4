CREATE TABLE [dbo].[PCMLA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[LA001] [varchar](10) NOT NULL,
	[LA002] [char](6) NOT NULL,
	[LA003] [numeric](20, 6) NULL,
	CONSTRAINT [PK_PCMLA] PRIMARY KEY CLUSTERED ([LA001], [LA002]) ON [PRIMARY]
) ON [PRIMARY]
GO
